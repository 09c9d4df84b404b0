// The dialog player: one running instance of a dialog. It reads keyboard,
// mouse, display and timer events from its own queue, turns them into
// messages to the elements, keeps the pointer and focus elements, draws the
// dialog and reports its closing on its own event source. Players run from
// the application's loop or on a thread of their own; the stack of active
// dialogs shows, processes, draws and closes them.
//
// Threads: every player's state and the stack are guarded by one toolkit
// lock, held while a player handles an event (on whichever thread processes
// it), while it is drawn and while the stack changes. So a dialog thread may
// handle events while the application draws the same dialog. A dialog that
// closes itself on its own thread finishes that thread without waiting for
// it; the toolkit frees it on its next stack call from another thread.
#pragma once

#include <allegro5/allegro.h>

struct QVGUI_ELEMENT;
struct QVGUI_DIALOG;

// Player flags.
#define QVGUI_PLAYER_IGNORE_ESCAPE 0x1 // releasing Escape does not close
#define QVGUI_PLAYER_CLEAR_SCREEN 0x2  // clear the target to opaque black before drawing

// Events the toolkit emits. CLOSE, CANCEL and REDRAW carry the player in
// data4 and are reference counted: a receiver calls al_unref_user_event on
// them once read.
#define QVGUI_EVENT_CLOSE ALLEGRO_GET_EVENT_TYPE('e', 'g', 'g', 'c')  // data1 element index, data2 element
#define QVGUI_EVENT_CANCEL ALLEGRO_GET_EVENT_TYPE('e', 'g', 'g', 'x') // data1 -1, data2 null
#define QVGUI_EVENT_REDRAW ALLEGRO_GET_EVENT_TYPE('e', 'g', 'g', 'd')
// Requests to one player (data4), sent on the toolkit's controller source.
#define QVGUI_EVENT_PAUSE ALLEGRO_GET_EVENT_TYPE('E', 'G', 'G', 'P')
#define QVGUI_EVENT_RESUME ALLEGRO_GET_EVENT_TYPE('E', 'G', 'G', 'R')
#define QVGUI_EVENT_STOP ALLEGRO_GET_EVENT_TYPE('E', 'G', 'G', 'S')

typedef int (*QVGUI_CLOSE_CALLBACK)(QVGUI_ELEMENT *dialog);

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
    // Enter, Space or keypad Enter went down while this player had the
    // keyboard: only then does letting it go press the focus element (the
    // Return that chose a menu item is let go over the dialog).
    bool confirm_down;
    QVGUI_ELEMENT *dialog;
    ALLEGRO_EVENT_QUEUE *input_queue;
    ALLEGRO_EVENT_SOURCE event_source;
    ALLEGRO_THREAD *thread;
    ALLEGRO_DISPLAY *display;
    bool emit_global;
    void *user_data;
    QVGUI_CLOSE_CALLBACK close_callback;
    int flags;
    ALLEGRO_TIMER *click_timer;
    ALLEGRO_TIMER *joy_timer;
    ALLEGRO_TIMER *tick_timer;
    bool running;
    bool stopped;
    bool shift_down;
    int click_count;
    // A stop is under way (its owner is closing it): closing it again only
    // takes it off the stack.
    bool closing;
    // Shut down on its own thread, or while it was handling an event: when
    // the handling returns (or the thread ends) the player is freed.
    bool finish_on_exit;
    // Events being handled now, on the thread that processes it.
    int busy;
};

// One player.
QVGUI_DIALOG_PLAYER *qvgui_init_dialog(QVGUI_ELEMENT *dialog, int focus_obj, int flags, ALLEGRO_EVENT_QUEUE *queue,
                                       void *user_data, QVGUI_CLOSE_CALLBACK close_callback);
bool qvgui_start_dialog(QVGUI_DIALOG_PLAYER *player);
bool qvgui_start_dialog_thread(QVGUI_DIALOG_PLAYER *player);
bool qvgui_stop_dialog(QVGUI_DIALOG_PLAYER *player);
bool qvgui_stop_dialog_thread(QVGUI_DIALOG_PLAYER *player);
void qvgui_shutdown_dialog(QVGUI_DIALOG_PLAYER *player);
bool qvgui_pause_dialog(QVGUI_DIALOG_PLAYER *player);
bool qvgui_resume_dialog(QVGUI_DIALOG_PLAYER *player);
int qvgui_process_dialog(QVGUI_DIALOG_PLAYER *player);
bool qvgui_draw_dialog(QVGUI_DIALOG_PLAYER *player);
int qvgui_set_player_focus(QVGUI_DIALOG_PLAYER *player, int index);
ALLEGRO_EVENT_SOURCE *qvgui_get_player_event_source(QVGUI_DIALOG_PLAYER *player);
bool qvgui_listen_for_events(QVGUI_DIALOG_PLAYER *player, ALLEGRO_EVENT_SOURCE *source);
void qvgui_event_destructor(ALLEGRO_USER_EVENT *event);

// The stack of active dialogs, bottom first.
extern QVGUI_DIALOG_PLAYER **qvgui_dialog_player;
extern int qvgui_dialog_players;
extern int qvgui_allocated_dialog_players;

bool qvgui_show_dialog(QVGUI_DIALOG *dialog, ALLEGRO_EVENT_QUEUE *queue, int flags, void *user_data);
bool qvgui_show_dialog_thread(QVGUI_DIALOG *dialog, ALLEGRO_EVENT_QUEUE *queue, int flags, void *user_data);
bool qvgui_close_dialog_by_element(QVGUI_ELEMENT *dialog);
void qvgui_close_dialog(QVGUI_DIALOG *dialog);
// True when the dialog is on the stack of active dialogs.
bool qvgui_dialog_is_active(const QVGUI_DIALOG *dialog);
// Brings a dialog already on the stack to its top, pausing the one that was
// on top and resuming it; true when the dialog was on the stack.
bool qvgui_raise_dialog(QVGUI_DIALOG *dialog);
int qvgui_dialog_close_proc(QVGUI_ELEMENT *dialog);
int qvgui_logic(void);
void qvgui_render(void);
// True when the dialogs on the stack look different from how qvgui_render
// last drew them: a dialog was shown or closed, a player has a redraw
// pending, or an element asked to be drawn again.
bool qvgui_wants_redraw(void);
int qvgui_get_active_dialogs(void);
int qvgui_set_focus_element(QVGUI_ELEMENT *element);

// A modal run outside the stack: processes and draws the dialog until it
// closes; the closing element's index, or -1 when it was cancelled.
int qvgui_do_dialog_interval(QVGUI_ELEMENT *dialog, double seconds, int focus_obj);
int qvgui_do_dialog(QVGUI_ELEMENT *dialog, int focus_obj);
