// The question the editor asks at start about unsaved work a killed editor
// left, laid out as the editor lays it out on the session's drawing area
// (built here with the same themes and the same function): where it shows
// and where its buttons are.
#pragma once

#include "editor/app_state.h"
#include "editor/commands/recovery_commands.h"
#include "qvgui/qvgui.h"
#include "support/test_support.h"
#include "tests/editor/editor_session.h"

#include <allegro5/allegro.h>

#include <string>

class TestRecoveryQuestion {
public:
    // The question about work on `file` (empty: untitled).
    explicit TestRecoveryQuestion(const std::string &file)
    {
        const std::string data = test_data_dir();
        ALLEGRO_BITMAP *box = al_load_bitmap((data + "/theme_box.png").c_str());
        if (box) {
            box_rgb_ = session_rgb(al_get_pixel(box, al_get_bitmap_width(box) / 2, al_get_bitmap_height(box) / 2));
            al_destroy_bitmap(box);
        }
        layout_.box_theme = qvgui_load_theme((data + "/box_theme.ini").c_str(), 0);
        layout_.button_theme = qvgui_load_theme((data + "/button_theme.ini").c_str(), 0);
        if (box && layout_.button_theme)
            dialog_ = app_create_recover_dialog(&layout_, file.empty() ? nullptr : file.c_str(), session_area_w - 32);
        if (dialog_)
            qvgui_center_dialog(dialog_, session_area_w, session_area_h);
    }
    ~TestRecoveryQuestion()
    {
        if (dialog_)
            qvgui_destroy_dialog(dialog_);
        for (QVGUI_THEME *t : {layout_.box_theme, layout_.button_theme})
            if (t)
                qvgui_destroy_theme(t);
    }
    TestRecoveryQuestion(const TestRecoveryQuestion &) = delete;
    TestRecoveryQuestion &operator=(const TestRecoveryQuestion &) = delete;

    bool ok() const { return dialog_ != nullptr; }
    // Whether a grab of the drawing area shows the question: its background
    // in its left margin, halfway down, where nothing else of it is.
    bool shown(const TestScreenGrab &area) const
    {
        const QVGUI_ELEMENT &box = dialog_->elements[0];
        return area.at(box.x + 5, box.y + box.h / 2) == box_rgb_;
    }
    // The middle of Recover and of Discard, in the drawing area.
    int recover_x() const { return middle_x(3); }
    int discard_x() const { return middle_x(4); }
    int buttons_y() const { return dialog_->elements[3].y + dialog_->elements[3].h / 2; }

private:
    int middle_x(int index) const { return dialog_->elements[index].x + dialog_->elements[index].w / 2; }

    APP_STATE layout_{};
    QVGUI_DIALOG *dialog_ = nullptr;
    unsigned box_rgb_ = 0;
};
