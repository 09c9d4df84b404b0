// Drives dialog players with Allegro input events: keys, characters, pointer
// motion and buttons reach the players' queues through an event source the
// test registers on them, as the keyboard's and the mouse's would.
#pragma once

#include "qvgui/input_state.h"
#include "qvgui/qvgui.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Forgets held buttons and Ctrl and puts the pointer nowhere, so each test
// starts from the same input state.
inline void reset_input_state()
{
    ALLEGRO_EVENT e;
    std::memset(&e, 0, sizeof e);
    e.type = ALLEGRO_EVENT_MOUSE_BUTTON_UP;
    e.mouse.x = -1;
    e.mouse.y = -1;
    for (unsigned b = 1; b <= 3; b++) {
        e.mouse.button = b;
        qvgui_note_input_event(&e);
    }
    e.type = ALLEGRO_EVENT_MOUSE_AXES;
    qvgui_note_input_event(&e);
    std::memset(&e, 0, sizeof e);
    e.type = ALLEGRO_EVENT_KEY_UP;
    for (int k : {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_RCTRL}) {
        e.keyboard.keycode = k;
        qvgui_note_input_event(&e);
    }
}

struct InputDriver {
    ALLEGRO_EVENT_SOURCE source;
    int x = -1, y = -1;

    InputDriver() { al_init_user_event_source(&source); }
    ~InputDriver() { al_destroy_user_event_source(&source); }
    InputDriver(const InputDriver &) = delete;
    InputDriver &operator=(const InputDriver &) = delete;

    void attach(QVGUI_DIALOG_PLAYER *player) { ASSERT_TRUE(qvgui_listen_for_events(player, &source)); }

    void emit(ALLEGRO_EVENT e) { al_emit_user_event(&source, &e, nullptr); }

    static ALLEGRO_EVENT blank(ALLEGRO_EVENT_TYPE type)
    {
        ALLEGRO_EVENT e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        return e;
    }

    void key_down(int keycode)
    {
        ALLEGRO_EVENT e = blank(ALLEGRO_EVENT_KEY_DOWN);
        e.keyboard.keycode = keycode;
        emit(e);
    }
    void key_char(int keycode, int unichar, unsigned modifiers = 0, bool repeat = false)
    {
        ALLEGRO_EVENT e = blank(ALLEGRO_EVENT_KEY_CHAR);
        e.keyboard.keycode = keycode;
        e.keyboard.unichar = unichar;
        e.keyboard.modifiers = modifiers;
        e.keyboard.repeat = repeat;
        emit(e);
    }
    void key_up(int keycode)
    {
        ALLEGRO_EVENT e = blank(ALLEGRO_EVENT_KEY_UP);
        e.keyboard.keycode = keycode;
        emit(e);
    }
    // A key press as Allegro reports it: down, the character, up.
    void press_key(int keycode, int unichar = 0, unsigned modifiers = 0)
    {
        key_down(keycode);
        key_char(keycode, unichar, modifiers);
        key_up(keycode);
    }
    // Types text of single-byte characters, one key press each.
    void type(const char *text)
    {
        for (const char *p = text; *p; p++) {
            int c = static_cast<unsigned char>(*p);
            int keycode = c >= 'a' && c <= 'z' ? ALLEGRO_KEY_A + (c - 'a') : ALLEGRO_KEY_SPACE;
            press_key(keycode, c);
        }
    }

    // Types code points, one press of the A key each carrying the character.
    void type(const std::u32string &text)
    {
        for (char32_t c : text)
            press_key(ALLEGRO_KEY_A, static_cast<int>(c));
    }

    void move(int to_x, int to_y, int dz = 0, int dw = 0)
    {
        x = to_x;
        y = to_y;
        ALLEGRO_EVENT e = blank(ALLEGRO_EVENT_MOUSE_AXES);
        e.mouse.x = x;
        e.mouse.y = y;
        e.mouse.dz = dz;
        e.mouse.dw = dw;
        emit(e);
    }
    void button(ALLEGRO_EVENT_TYPE type, unsigned b)
    {
        ALLEGRO_EVENT e = blank(type);
        e.mouse.x = x;
        e.mouse.y = y;
        e.mouse.button = b;
        emit(e);
    }
    void press(unsigned b = 1) { button(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, b); }
    void release(unsigned b = 1) { button(ALLEGRO_EVENT_MOUSE_BUTTON_UP, b); }
    void click_at(int to_x, int to_y, unsigned b = 1)
    {
        move(to_x, to_y);
        press(b);
        release(b);
    }
};

// The player on top of the stack of active dialogs.
inline QVGUI_DIALOG_PLAYER *top_player()
{
    return qvgui_dialog_players > 0 ? qvgui_dialog_player[qvgui_dialog_players - 1] : nullptr;
}

// Closes every active dialog.
inline void close_all_dialogs()
{
    while (QVGUI_DIALOG_PLAYER *p = top_player())
        qvgui_close_dialog_by_element(p->dialog);
}

// Waits for an event on queue (up to seconds); false when none came.
inline bool wait_event(ALLEGRO_EVENT_QUEUE *queue, ALLEGRO_EVENT *event, double seconds = 5)
{
    return al_wait_for_event_timed(queue, event, static_cast<float>(seconds));
}

// Takes an event the toolkit emitted and releases its reference.
inline void release_event(ALLEGRO_EVENT *event)
{
    if (ALLEGRO_EVENT_TYPE_IS_USER(event->type))
        al_unref_user_event(&event->user);
}

// What the player tests share: the dialogs they made, a queue for the
// toolkit's events and the input driver. Each test starts from the same
// input state; afterwards every dialog is closed and destroyed and the
// queue's events are released.
class PlayerFixture : public ::testing::Test {
protected:
    std::vector<QVGUI_DIALOG *> dialogs;
    ALLEGRO_EVENT_QUEUE *queue = nullptr;
    InputDriver input;

    void SetUp() override
    {
        reset_input_state();
        queue = al_create_event_queue();
    }

    void TearDown() override
    {
        close_all_dialogs();
        for (QVGUI_DIALOG *d : dialogs)
            qvgui_destroy_dialog(d);
        ALLEGRO_EVENT e;
        while (al_get_next_event(queue, &e))
            release_event(&e);
        al_destroy_event_queue(queue);
        reset_input_state();
    }

    QVGUI_DIALOG *new_dialog()
    {
        QVGUI_DIALOG *d = qvgui_create_dialog();
        dialogs.push_back(d);
        return d;
    }
};
