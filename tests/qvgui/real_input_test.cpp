// A dialog on a real window, driven with real X input (xdotool): the
// keyboard, mouse and display sources Allegro feeds, and Allegro's own
// keyboard and mouse state read by the elements.
#include "player_driver.h"

#include <allegro5/allegro_x.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

int okay_calls = 0;
int okay(QVGUI_ELEMENT *, void *)
{
    okay_calls++;
    return 1;
}

bool xdotool(const std::string &args)
{
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Processes the dialog until done() holds (at most ten seconds).
bool pump_until(const std::function<bool()> &done)
{
    for (int i = 0; i < 1000; i++) {
        qvgui_logic();
        if (done())
            return true;
        al_rest(0.01);
    }
    return false;
}

} // namespace

TEST(RealInput, ADialogOnAWindowTakesRealKeysAndClicks)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_NEW_DISPLAY_PARAMETERS |
                               ALLEGRO_STATE_DISPLAY | ALLEGRO_STATE_TARGET_BITMAP);
    al_set_new_display_flags(ALLEGRO_WINDOWED);
    // Away from where other tests' windows open on the shared server.
    al_set_new_window_position(1600, 900);
    ALLEGRO_DISPLAY *display = al_create_display(240, 120);
    ASSERT_NE(nullptr, display) << "the tests run under a virtual X server";
    ASSERT_TRUE(al_install_mouse());
    ASSERT_TRUE(al_install_keyboard());
    const std::string window = std::to_string(al_get_x_window_id(display));

    char text[32] = "";
    okay_calls = 0;
    QVGUI_DIALOG *dialog = qvgui_create_dialog();
    qvgui_dialog_add_element(dialog, nullptr, qvgui_box_proc, 0, 0, 240, 120, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    QVGUI_ELEMENT *field = qvgui_dialog_add_element(dialog, nullptr, qvgui_edit_proc, 20, 20, 200, 12, 0, 0, 20, 0,
                                                    text, nullptr, nullptr);
    qvgui_dialog_add_element(dialog, nullptr, qvgui_push_button_proc, 20, 60, 80, 24, 0, QVGUI_D_EXIT, 0, 0,
                             (void *)"Okay", reinterpret_cast<void *>(okay), nullptr);
    ALLEGRO_EVENT_QUEUE *queue = al_create_event_queue();
    ASSERT_TRUE(qvgui_show_dialog(dialog, queue, 0, nullptr));

    // Into the field: the pointer gives it the focus.
    ASSERT_TRUE(xdotool("mousemove --window " + window + " 30 25"));
    ASSERT_TRUE(pump_until([&] { return (field->flags & QVGUI_D_GOTFOCUS) != 0; }));
    ASSERT_TRUE(xdotool("type --delay 30 'one two'"));
    ASSERT_TRUE(pump_until([&] { return std::string(text) == "one two"; })) << text;
    // Ctrl comes from Allegro's keyboard state.
    ASSERT_TRUE(xdotool("key --delay 50 ctrl+Left"));
    ASSERT_TRUE(pump_until([&] { return field->d2 == 4; })) << field->d2;
    ASSERT_TRUE(xdotool("key --delay 50 BackSpace"));
    ASSERT_TRUE(pump_until([&] { return std::string(text) == "onetwo"; })) << text;

    // A click on Okay: the release is inside by Allegro's mouse state.
    ASSERT_TRUE(xdotool("mousemove --window " + window + " 50 70 click 1"));
    ASSERT_TRUE(pump_until([] { return qvgui_get_active_dialogs() == 0; }));
    EXPECT_EQ(1, okay_calls);
    bool closed = false;
    ALLEGRO_EVENT e;
    while (al_get_next_event(queue, &e)) {
        if (e.type == QVGUI_EVENT_CLOSE && e.user.data1 == 2)
            closed = true;
        release_event(&e);
    }
    EXPECT_TRUE(closed);

    al_destroy_event_queue(queue);
    qvgui_destroy_dialog(dialog);
    al_uninstall_keyboard();
    al_uninstall_mouse();
    al_set_new_window_position(INT_MAX, INT_MAX);
    al_restore_state(&state);
    al_destroy_display(display);
}
