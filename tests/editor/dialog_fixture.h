// The editor's three dialogs built for tests: themes made by hand whose font
// has a line height of 16 and glyphs 6 pixels wide (so the unsaved-changes
// question is 150 wide), the credit line as start-up makes it, and input
// events for the dialog on top of the stack.
#pragma once

#include "editor/app_state.h"
#include "editor/commands/dialogs.h"
#include "qvf/menu.h"
#include "qvgui/qvgui.h"
#include "tests/qvgui/element_fixtures.h"
#include "tests/qvgui/player_driver.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

// The elements of a dialog as built, without the player's bookkeeping.
struct DialogElement {
    QVGUI_ELEMENT_PROC proc;
    QVGUI_THEME *theme;
    int x, y, w, h;
    uint64_t flags;
    int d1;
    std::string text; // dp as text; "" when null
    void *dp2;
};

inline bool operator==(const DialogElement &a, const DialogElement &b)
{
    return a.proc == b.proc && a.theme == b.theme && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h &&
           a.flags == b.flags && a.d1 == b.d1 && a.text == b.text && a.dp2 == b.dp2;
}

inline std::ostream &operator<<(std::ostream &out, const DialogElement &e)
{
    return out << "{" << e.x << ", " << e.y << ", " << e.w << " x " << e.h << ", flags " << e.flags << ", d1 "
               << e.d1 << ", \"" << e.text << "\"}";
}

inline std::vector<DialogElement> dialog_elements(const QVGUI_DIALOG *dialog)
{
    std::vector<DialogElement> out;
    for (int i = 0; i < dialog->count; i++) {
        const QVGUI_ELEMENT &e = dialog->elements[i];
        out.push_back({e.proc, e.theme, e.x, e.y, e.w, e.h, e.flags & ~static_cast<uint64_t>(QVGUI_D_DIRTY), e.d1,
                       e.dp ? static_cast<const char *>(e.dp) : "", e.dp2});
    }
    return out;
}

inline void *as_data(QVGUI_PUSH_BUTTON_CALLBACK proc)
{
    return reinterpret_cast<void *>(proc);
}

class DialogTest : public testing::Test {
protected:
    TestTheme box{16}, button{16}, listbox{16};
    APP_STATE *app = nullptr;
    InputDriver input;

    void SetUp() override
    {
        static const bool toolkit = (qvgui_init(), true); // once per program
        (void)toolkit;
        reset_input_state();
        app = new APP_STATE();
        app->box_theme = &box.theme;
        app->button_theme = &button.theme;
        app->listbox_theme = &listbox.theme;
        qvf_windows_text_to_utf8(APP_CREDIT_LINE, app->credit_line, sizeof app->credit_line);
        ASSERT_TRUE(app_build_dialogs(app));
    }

    void TearDown() override
    {
        close_all_dialogs();
        for (QVGUI_DIALOG *d : {app->unsaved_dialog, app->about_dialog, app->tags_dialog})
            qvgui_destroy_dialog(d);
        delete app;
        reset_input_state();
    }

    // Shows a dialog as the commands do and feeds it the test's input.
    void show(QVGUI_DIALOG *dialog, void *user_data)
    {
        ASSERT_TRUE(qvgui_show_dialog(dialog, nullptr, 0, user_data));
        input.attach(top_player());
    }

    // Where the player is: the dialog on top of the stack, or null.
    QVGUI_DIALOG *shown() const
    {
        QVGUI_DIALOG_PLAYER *p = top_player();
        for (QVGUI_DIALOG *d : {app->unsaved_dialog, app->about_dialog, app->tags_dialog})
            if (p && d->elements == p->dialog)
                return d;
        return nullptr;
    }

    // A left click in the middle of element `index` of the dialog on top,
    // handled by the interface tick.
    void click(QVGUI_DIALOG *dialog, int index)
    {
        const QVGUI_ELEMENT &e = dialog->elements[index];
        input.click_at(e.x + e.w / 2, e.y + e.h / 2);
        qvgui_logic();
    }

    // Types code points one key press each into the element with the focus.
    void type(const std::u32string &text)
    {
        input.type(text);
        qvgui_logic();
    }
};
