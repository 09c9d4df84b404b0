// The dialog player record: one running instance of a dialog. The record is
// shared here so the dialog-wide message sender can name the closing element;
// running, focus and events are the player unit's.
#pragma once

#include <allegro5/allegro.h>

struct QVGUI_ELEMENT;

// Player flags.
#define QVGUI_PLAYER_IGNORE_ESCAPE 0x1
#define QVGUI_PLAYER_CLEAR_SCREEN 0x2

struct QVGUI_DIALOG_PLAYER {
    int obj;              // element whose answer last counted (the closing element)
    unsigned int res;     // accumulated answer bits
    int mouse_obj;        // element under the pointer
    int click_obj;        // element the last mouse button went down on
    int click_button;     // button of the pending click sequence
    int focus_obj;        // element holding the input focus
    int joy_stick;
    bool joy_button;
    bool redraw;
    bool drawing_halted;
    bool mouse_focus;
    bool pass_keys;
    bool paused;
    bool threaded;
    bool escape_down;
    QVGUI_ELEMENT *dialog;
    ALLEGRO_EVENT_QUEUE *input_queue;
    ALLEGRO_EVENT_SOURCE event_source;
    ALLEGRO_THREAD *thread;
    ALLEGRO_DISPLAY *display;
    bool emit_global;
    void *user_data;
    int (*close_callback)(QVGUI_ELEMENT *dialog);
    int flags;
    ALLEGRO_TIMER *click_timer;
    ALLEGRO_TIMER *joy_timer;
    ALLEGRO_TIMER *tick_timer;
    bool running;
    bool stopped;
    bool shift_down;
    int click_count;
};

struct QVGUI_DIALOG;

// The stack of active dialogs, as the editor uses it.
bool qvgui_show_dialog(QVGUI_DIALOG *dialog, ALLEGRO_EVENT_QUEUE *queue, int flags, void *user_data);
int qvgui_logic(void);
void qvgui_render(void);
int qvgui_get_active_dialogs(void);
