// The editor's dialogs laid out as the editor lays them out, from the same
// themes, so an end-to-end test knows where their buttons and fields are on
// the screen and what colour their background has.
#pragma once

#include "editor/app_state.h"
#include "editor/commands/dialogs.h"
#include "editor/start/app.h"
#include "qvf/qvf.h"
#include "qvgui/qvgui.h"
#include "tests/editor/editor_session.h"

#include <gtest/gtest.h>

#include <string>

// Loads the three dialog themes into `layout` and the credit line the About
// box shows; `box_rgb` gets the colour of a dialog's background.
inline void dialog_layout_load_themes(APP_STATE *layout, unsigned *box_rgb)
{
    const std::string data = test_data_dir();
    ALLEGRO_BITMAP *box = al_load_bitmap((data + "/theme_box.png").c_str());
    ASSERT_NE(box, nullptr);
    *box_rgb = session_rgb(al_get_pixel(box, al_get_bitmap_width(box) / 2, al_get_bitmap_height(box) / 2));
    al_destroy_bitmap(box);
    layout->box_theme = qvgui_load_theme((data + "/box_theme.ini").c_str(), 0);
    layout->button_theme = qvgui_load_theme((data + "/button_theme.ini").c_str(), 0);
    layout->listbox_theme = qvgui_load_theme((data + "/listbox_theme.ini").c_str(), 0);
    qvf_windows_text_to_utf8(APP_CREDIT_LINE, layout->credit_line, sizeof layout->credit_line);
}

// Builds the editor's dialogs in `layout`, centred on the session's drawing
// area.
inline void dialog_layout_build(APP_STATE *layout)
{
    ASSERT_TRUE(app_build_dialogs(layout));
    app_center_dialogs(layout, session_area_w, session_area_h);
}

// Destroys what the two above made.
inline void dialog_layout_destroy(APP_STATE *layout)
{
    for (QVGUI_DIALOG *d : {layout->unsaved_dialog, layout->about_dialog, layout->tags_dialog})
        if (d)
            qvgui_destroy_dialog(d);
    for (QVGUI_THEME *t : {layout->box_theme, layout->button_theme, layout->listbox_theme})
        if (t)
            qvgui_destroy_theme(t);
}
