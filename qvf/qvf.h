// The framework's main unit: start-up, configuration, display mode, the main
// loop, event dispatch and the input state. All state is process-wide; the
// framework drives one display.
#pragma once

#include <allegro5/allegro.h>
#include <stdint.h>

struct QVF_VIEW;

// Initialisation flags; the same bits appear in qvf_flags when in force.
#define QVF_USE_KEYBOARD   0x1
#define QVF_USE_MOUSE      0x2
#define QVF_USE_JOYSTICK   0x4
#define QVF_USE_SOUND      0x8
#define QVF_USE_FULLSCREEN 0x10
#define QVF_RESIZABLE      0x20
#define QVF_FORCE_ASPECT   0x40
#define QVF_NO_DISPLAY     0x80
#define QVF_USE_TOUCH      0x100
#define QVF_USE_OPENGL     0x200
#define QVF_FILL_SCREEN    0x400
#define QVF_RECORDED_FLAG  0x800

#define QVF_MAX_OPTIONS 64
#define QVF_OPTION_RENDER_MODE 0
#define QVF_RENDER_MODE_ALWAYS_CLEAR 1

#define QVF_MAX_JOYSTICKS 16
#define QVF_MAX_TOUCHES 64
#define QVF_MAX_MOUSE_BUTTONS 16
#define QVF_KEY_BUFFER_SIZE 256
#define QVF_MAX_STATES 16

// Key-reading flags for qvf_read_key.
#define QVF_KEY_TO_LOWER 1
#define QVF_KEY_TO_UPPER 2

// Result of qvf_set_gfx_mode.
#define QVF_GFX_FAILED 0
#define QVF_GFX_OK 1
#define QVF_GFX_NOT_POSSIBLE 2
#define QVF_GFX_FALLBACK 3

typedef void (*QVF_PROC)(void *data);
typedef void (*QVF_EVENT_PROC)(ALLEGRO_EVENT *event, void *data);
typedef void (*QVF_CALL_PROC)(intptr_t data);

// One touch point; entry 0 of qvf_touch is the mouse.
struct QVF_TOUCH {
    bool active;
    bool released;
    float x, y;
    bool primary;
};

// Start-up, configuration and display state.
extern ALLEGRO_DISPLAY *qvf_display;
extern ALLEGRO_EVENT_QUEUE *qvf_queue;
extern ALLEGRO_TIMER *qvf_timer;
extern ALLEGRO_CONFIG *qvf_config;
extern char qvf_config_filename[1024];
extern ALLEGRO_PATH *qvf_config_path;
extern ALLEGRO_PATH *qvf_data_path;
extern ALLEGRO_PATH *qvf_temp_path;
extern char qvf_window_title[1024];
extern QVF_PROC qvf_logic_proc;
extern QVF_PROC qvf_render_proc;
extern void *qvf_user_data;
extern int qvf_option[QVF_MAX_OPTIONS];
extern int qvf_flags;
extern bool qvf_quit;
extern char *qvf_developer_name;
extern char *qvf_package_name;
extern int qvf_virtual_display_width, qvf_virtual_display_height;
extern int qvf_display_width, qvf_display_height;
extern int qvf_display_offset_x, qvf_display_offset_y;
extern float qvf_display_scale_x, qvf_display_scale_y;
extern float qvf_mouse_scale_x, qvf_mouse_scale_y;
extern ALLEGRO_COLOR qvf_color_white, qvf_color_black;
extern ALLEGRO_JOYSTICK *qvf_joystick[QVF_MAX_JOYSTICKS];
extern QVF_VIEW *qvf_default_view;
extern QVF_VIEW *qvf_current_view;

// Input and loop state.
extern bool qvf_key[ALLEGRO_KEY_MAX];
extern int qvf_key_buffer[QVF_KEY_BUFFER_SIZE];
extern int qvf_key_buffer_keys;
extern int qvf_mouse_x, qvf_mouse_y, qvf_mouse_z;
extern int qvf_real_mouse_x, qvf_real_mouse_y;
extern int qvf_mouse_dx, qvf_mouse_dy, qvf_mouse_dz;
extern bool qvf_mouse_button[QVF_MAX_MOUSE_BUTTONS];
extern bool qvf_mouse_hidden;
extern QVF_TOUCH qvf_touch[QVF_MAX_TOUCHES];
extern ALLEGRO_JOYSTICK_STATE qvf_joystick_state[QVF_MAX_JOYSTICKS];
extern ALLEGRO_STATE qvf_state_stack[QVF_MAX_STATES];
extern int qvf_state_stack_size;
extern QVF_EVENT_PROC qvf_event_handler_proc;
extern QVF_CALL_PROC qvf_queued_call_proc;
extern intptr_t qvf_queued_call_data;
extern int qvf_halted;
extern bool qvf_need_redraw;
// Logic ticks still to be followed by a frame. Every event other than a tick
// (input, the display, a menu, a program's own event) and the deferred call
// set it to QVF_REDRAW_TICKS, so the picture follows what they changed even
// when the logic takes a tick or two to act on it; qvf_request_redraw sets it
// to at least one. A tick with none left shows nothing new: an idle program
// draws nothing.
extern int qvf_redraw_ticks;
#define QVF_REDRAW_TICKS 3
// Ticks left of the time in which the desktop settles a new or resized
// window (placing it, attaching its menu bar, moving its parts), when not
// every change comes with an event: besides the frames events bring, the loop
// draws one after each of the first few of these ticks and after every sixth
// one later. Set to QVF_SETTLE_TICKS by a new window and by a resize. The
// frames are of a program whose state did not change, so a program that keeps
// a copy of its last picture may draw them from it.
extern int qvf_settle_ticks;
#define QVF_SETTLE_TICKS 120
// Seconds after which a tick is followed by a frame even when nothing
// changed (0: never). The window asks for expose events, which say when the
// desktop lost its contents; should a desktop lose them without a word, the
// picture still comes back within this time.
extern double qvf_redraw_interval;
// Whether moving the pointer with no button held brings frames like any other
// event (true by default). A program that knows what it draws from the
// pointer, and asks for a frame with qvf_request_redraw when that changes,
// turns it off: a move that changes nothing on its screen then costs no frame.
// A move with a button held always brings frames.
extern bool qvf_pointer_moves_redraw;
// Whether qvf_run begins with a tick and its frame at once, rather than with
// the timer's first tick (false by default). A program whose window waits
// for its first picture turns it on.
extern bool qvf_first_frame_at_once;
// True for an event that is such a move, left to the program to redraw for.
bool qvf_pointer_move_left_to_program(const ALLEGRO_EVENT *event);
// Asked by the loop whether the program is at rest, with no dialog or anything
// else that changes without an event. When it is (and nothing is held or to
// be drawn, and half a second of ticks brought no input but pointer moves the
// program follows itself and no frame but those it asked for with
// qvf_request_redraw and the keep-alive one), the loop stops the timer and
// sleeps until the next event, or until the frame of qvf_redraw_interval is
// due. An event that leaves the program at rest (such as a pointer move it
// follows itself but need not draw for) leaves the loop asleep; any other
// starts the timer again. Null (the default): the loop always ticks. The
// loop's states are described in full at the top of qvf/loop.cpp.
typedef bool (*QVF_IDLE_PROC)(void *data);
extern QVF_IDLE_PROC qvf_idle_proc;
// True when the loop would rest before its next event.
bool qvf_may_sleep(void);
// The clock the loop reads, in seconds (al_get_time by default): the time of
// the last frame and whether the keep-alive frame is due. A test puts a clock
// of its own here.
typedef double (*QVF_TIME_PROC)(void);
extern QVF_TIME_PROC qvf_time_proc;

// Start-up, configuration and display mode.
int qvf_initialize(const char *name, int width, int height, double fps, QVF_PROC logic_proc,
                   QVF_PROC render_proc, int flags, void *data);
int qvf_set_gfx_mode(int width, int height, int flags);
// What a new display gets after its first frames are shown, as they do not
// need it: the window's icon. Called after each frame from the second on;
// does nothing once done.
void qvf_finish_display(void);
// Called, when set, just before the first display is made, with the size it
// is about to be made at (the virtual screen's, or the one the settings
// keep): a program that would change the size straight away sets it here,
// and the window is made at that size at once.
typedef void (*QVF_SIZE_PROC)(int *width, int *height);
extern QVF_SIZE_PROC qvf_window_size_proc;
// Starts the sound system asked for with QVF_USE_SOUND, on the first call
// (to be made before the first sound), loading Allegro's audio add-ons then;
// true when sound works, and QVF_USE_SOUND is then set in qvf_flags.
bool qvf_start_sound(void);
void qvf_get_base_transform(void);
// The base transform for a real window of the given size (what
// qvf_get_base_transform does with the display's size).
void qvf_compute_base_transform(int real_width, int real_height);
// Reads the display keys of the configuration for a new display: updates the
// fullscreen, resizable, OpenGL, aspect and fill bits of qvf_flags and
// returns the Allegro new-display flags.
int qvf_choose_display_flags(int flags);
// True when the configuration value is exactly "true".
bool qvf_config_is_true(const char *section, const char *key);
void qvf_set_option(int option, int value);
bool qvf_save_config(void);
void qvf_exit(void);
void qvf_setup_directories(const ALLEGRO_PATH *path);
int qvf_get_joystick_number(ALLEGRO_JOYSTICK *joystick);
void qvf_android_support_helper(void);
void qvf_open_edit_box(void);
void qvf_show_soft_keyboard(void);

// Main loop, events and input.
void qvf_run(void);
void qvf_event_handler(ALLEGRO_EVENT *event);
void qvf_set_event_handler(QVF_EVENT_PROC proc);
void qvf_process_events(void);
void qvf_render(bool flip);
// Asks for a frame after the current (or the next) logic tick: for anything
// that changes what is shown without an event of its own, such as a blinking
// caret or the program's state seen to differ from the last frame's.
void qvf_request_redraw(void);
bool qvf_queue_call(QVF_CALL_PROC proc, intptr_t data);
void qvf_clear_keys(void);
bool qvf_add_key(int key);
int qvf_read_key(int flags);
bool qvf_key_pressed(void);
void qvf_get_mouse_mickeys(int *dx, int *dy, int *dz);
void qvf_set_mouse_xy(float x, float y);
void qvf_clear_touch_data(void);
// Maps a window coordinate to the virtual screen (toward zero).
int qvf_virtual_x(double x);
int qvf_virtual_y(double y);
bool qvf_push_state(int flags);
bool qvf_pop_state(void);
