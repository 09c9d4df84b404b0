// The fixed-rate main loop, the framework's event processing, frame drawing,
// the deferred call and the stack of saved Allegro states.
//
// The loop's states and what moves between them. Every row is one function
// below (named in the last column); the loop, qvf_run, only calls them.
//
//   RUNNING  the timer ticks; every timer event runs the logic once.
//   RESTING  the timer is stopped (the program is at rest): the loop sleeps
//            until the next event or until the keep-alive frame is due.
//
// | state   | event or condition                       | what is done                      | next    | function          |
// |---------|------------------------------------------|-----------------------------------|---------|-------------------|
// | -       | qvf_run begins                           | start the timer; with             | RUNNING | start_loop        |
// |         |                                          | qvf_first_frame_at_once and       |         |                   |
// |         |                                          | frames owed: tick and draw        |         |                   |
// | any     | a deferred call is pending (top of each  | call it; frames owed for the next | same    | run_queued_call   |
// |         | pass)                                    | QVF_REDRAW_TICKS ticks            |         |                   |
// | RUNNING | before waiting: qvf_may_sleep()          | stop the timer                    | RESTING | rest              |
// | RESTING | before waiting: not qvf_may_sleep()      | start the timer (unless drawing   | RUNNING | wake              |
// |         |                                          | is halted: the resume starts it)  |         |                   |
// | RUNNING | an event                                 | take it (below)                   | RUNNING | take_event        |
// | RESTING | an event before the keep-alive frame is  | take it (below)                   | RESTING | take_event        |
// |         | due                                      |                                   |         |                   |
// | RESTING | no event until the keep-alive frame is   | tick, then draw                   | RESTING | keep_picture      |
// |         | due (qvf_redraw_interval after the last  |                                   |         |                   |
// |         | frame, on qvf_time_proc's clock)         |                                   |         |                   |
//
// Taking an event, in either state: an event that is neither a timer tick nor
// a pointer move the program follows itself (qvf_pointer_moves_redraw) owes
// frames for the next QVF_REDRAW_TICKS ticks and sets the quiet count to 0;
// then it is dispatched (the program's handler, else qvf_event_handler); then a
// frame is drawn when one is pending and the queue is empty; then a halt is
// acknowledged. Whether the loop rests is decided afresh before each wait, so
// an event that leaves the program busy (a key, frames owed, a move to a place
// the program must draw) wakes the timer, and one that does not (a move the
// program need not draw) leaves it asleep.
//
// qvf_may_sleep(): an idle procedure is set and says the program is at rest;
// there is a timer and a queue; drawing is not halted; no frames are owed
// (qvf_redraw_ticks), no window is settling (qvf_settle_ticks), no frame is
// pending, no deferred call is waiting; no key, button or touch is held and no
// change of one is still unseen by a tick; and the last QUIET_TICKS ticks were
// quiet.
//
// What a tick draws (the first rule that holds; tick_frame):
//
// | rule       | condition                                   | frame | tick quiet               |
// |------------|---------------------------------------------|-------|--------------------------|
// | owed       | qvf_redraw_ticks > 0 (one fewer after)      | yes   | if the program alone     |
// |            |                                             |       | asked (qvf_request_redraw) |
// | settling   | qvf_settle_ticks > 0, and one of the first  | yes   | no                       |
// |            | 6 settling ticks or every 6th after         |       |                          |
// | keep-alive | qvf_redraw_interval > 0 and that long since | yes   | yes                      |
// |            | the last frame                              |       |                          |
// | none       | otherwise                                   | no    | unless a frame for an    |
// |            |                                             |       | event is still undrawn   |
//
// A quiet tick adds one to the quiet count, any other sets it to 0. A tick
// also takes one from qvf_settle_ticks.
//
// Besides the timer's, ticks are run early by the event handler so that the
// logic sees each change of the input in turn (set_input, before_pointer_move):
//
// | event                                  | condition                                     | first   |
// |----------------------------------------|-----------------------------------------------|---------|
// | key or button goes down or up          | that key's or button's last change unseen     | a tick  |
// | key or button goes down                | any key's or button's change unseen           | a tick  |
// | pointer moves (axes, warp, a button)   | a button's change unseen, and the pointer is  | a tick  |
// |                                        | somewhere else now                            |         |
#include "qvf/atlas.h"
#include "qvf/menu.h"
#include "qvf/present.h"
#include "qvf/qvf.h"
#include "qvf/resource.h"
#include "qvf/start_trace.h"
#include "qvf/view.h"

#include <stdio.h>

#include <algorithm>
#include <iterator>

ALLEGRO_STATE qvf_state_stack[QVF_MAX_STATES];
int qvf_state_stack_size = 0;
QVF_EVENT_PROC qvf_event_handler_proc = nullptr;
QVF_CALL_PROC qvf_queued_call_proc = nullptr;
intptr_t qvf_queued_call_data = 0;
int qvf_halted = 0;
bool qvf_need_redraw = false;
int qvf_redraw_ticks = QVF_REDRAW_TICKS; // the first frames are always drawn
int qvf_settle_ticks = QVF_SETTLE_TICKS;
double qvf_redraw_interval = 5.0;
QVF_IDLE_PROC qvf_idle_proc = nullptr;
QVF_TIME_PROC qvf_time_proc = al_get_time;
bool qvf_pointer_moves_redraw = true;
bool qvf_first_frame_at_once = false;

namespace {

enum LOOP_STATE { LOOP_RUNNING, LOOP_RESTING };
LOOP_STATE loop_state = LOOP_RUNNING;

// Quiet ticks in a row (see the table above) before the loop may rest: half a
// second at 60 ticks a second.
const int QUIET_TICKS = 30;
int quiet_ticks = 0;
// The frames still owed were asked for by the program alone
// (qvf_request_redraw), not by an event.
bool frames_asked_by_program = false;
// When the last frame was shown, on qvf_time_proc's clock.
double last_frame_time = 0;

void run_tick(void);
bool program_at_rest(void);

} // namespace

bool qvf_pointer_move_left_to_program(const ALLEGRO_EVENT *event)
{
    if (qvf_pointer_moves_redraw || event->type != ALLEGRO_EVENT_MOUSE_AXES)
        return false;
    for (bool held : qvf_mouse_button)
        if (held)
            return false;
    return true;
}

void qvf_request_redraw(void)
{
    if (qvf_redraw_ticks < 1) {
        qvf_redraw_ticks = 1;
        frames_asked_by_program = true;
    }
}

bool qvf_may_sleep(void)
{
    return quiet_ticks >= QUIET_TICKS && program_at_rest();
}

void qvf_set_event_handler(QVF_EVENT_PROC proc)
{
    qvf_event_handler_proc = proc;
}

static void dispatch(ALLEGRO_EVENT *event)
{
    if (qvf_event_handler_proc)
        qvf_event_handler_proc(event, qvf_user_data);
    else
        qvf_event_handler(event);
}

namespace {

// Frames for the next QVF_REDRAW_TICKS ticks, for an event or the deferred
// call.
void owe_frames_for_event(void)
{
    if (qvf_redraw_ticks < QVF_REDRAW_TICKS)
        qvf_redraw_ticks = QVF_REDRAW_TICKS;
    frames_asked_by_program = false;
    quiet_ticks = 0;
}

// One tick now, and the frame it may bring, without waiting for the timer.
void tick_and_draw(void)
{
    run_tick();
    if (qvf_need_redraw)
        qvf_render(true);
}

// The transitions of the table at the top of this file.

void start_loop(void)
{
    loop_state = LOOP_RUNNING;
    if (qvf_timer)
        al_start_timer(qvf_timer);
    if (qvf_first_frame_at_once && qvf_redraw_ticks > 0)
        tick_and_draw();
}

void run_queued_call(void)
{
    QVF_CALL_PROC proc = qvf_queued_call_proc;
    intptr_t data = qvf_queued_call_data;
    proc(data);
    qvf_queued_call_proc = nullptr;
    qvf_queued_call_data = 0;
    owe_frames_for_event();
}

void rest(void)
{
    al_stop_timer(qvf_timer);
    loop_state = LOOP_RESTING;
}

void wake(void)
{
    if (qvf_timer && qvf_halted == 0)
        al_start_timer(qvf_timer);
    loop_state = LOOP_RUNNING;
}

void take_event(ALLEGRO_EVENT *event)
{
    if (event->type != ALLEGRO_EVENT_TIMER && !qvf_pointer_move_left_to_program(event))
        owe_frames_for_event();
    dispatch(event);
    if (qvf_need_redraw && al_is_event_queue_empty(qvf_queue))
        qvf_render(true);
    if (qvf_halted == 1) {
        if (qvf_display)
            al_acknowledge_drawing_halt(qvf_display);
        qvf_halted = 2;
    }
}

void keep_picture(void)
{
    tick_and_draw();
}

// Waits for the next event; at rest, only until the keep-alive frame is due.
// False when that time came first.
bool wait_for_event(ALLEGRO_EVENT *event)
{
    if (loop_state == LOOP_RUNNING || qvf_redraw_interval <= 0) {
        al_wait_for_event(qvf_queue, event);
        return true;
    }
    const double wait = last_frame_time + qvf_redraw_interval - qvf_time_proc();
    return al_wait_for_event_timed(qvf_queue, event, static_cast<float>(wait > 0.001 ? wait : 0.001));
}

} // namespace

void qvf_run(void)
{
    start_loop();
    while (!qvf_quit) {
        if (qvf_queued_call_proc)
            run_queued_call();
        const bool may_sleep = qvf_may_sleep();
        if (loop_state == LOOP_RUNNING && may_sleep)
            rest();
        else if (loop_state == LOOP_RESTING && !may_sleep)
            wake();
        ALLEGRO_EVENT event;
        if (wait_for_event(&event))
            take_event(&event);
        else
            keep_picture();
    }
    al_free(qvf_developer_name);
    al_free(qvf_package_name);
    qvf_developer_name = nullptr;
    qvf_package_name = nullptr;
}

void qvf_process_events(void)
{
    ALLEGRO_EVENT event;
    while (qvf_queue && al_get_next_event(qvf_queue, &event))
        dispatch(&event);
}

void qvf_render(bool flip)
{
    if (qvf_option[QVF_OPTION_RENDER_MODE] == QVF_RENDER_MODE_ALWAYS_CLEAR && qvf_display) {
        al_set_clipping_rectangle(0, 0, al_get_display_width(qvf_display), al_get_display_height(qvf_display));
        al_clear_to_color(al_map_rgb(0, 0, 0));
        qvf_select_view(qvf_current_view);
    }
    if (al_get_target_bitmap())
        al_use_transform(&qvf_current_transform);
    qvf_forget_region(); // the frame drawn now may ask for one
    if (qvf_display && qvf_render_proc && qvf_halted == 0)
        qvf_render_proc(qvf_user_data);
    if (flip) {
        qvf_show_frame(qvf_display);
        static int frames = 0;
        if (frames < 3) {
            frames++;
            qvf_trace_start("frame shown");
        }
        // Not before the second frame: the first may be drawn before the
        // desktop is done placing the window, and then the second is the
        // one the user sees first.
        if (frames >= 2)
            qvf_finish_display();
        qvf_need_redraw = false;
        last_frame_time = qvf_time_proc();
    }
}

bool qvf_queue_call(QVF_CALL_PROC proc, intptr_t data)
{
    if (qvf_queued_call_proc)
        return false;
    qvf_queued_call_proc = proc;
    qvf_queued_call_data = data;
    return true;
}

bool qvf_push_state(int flags)
{
    if (qvf_state_stack_size >= QVF_MAX_STATES)
        return false;
    al_store_state(&qvf_state_stack[qvf_state_stack_size++], flags);
    return true;
}

bool qvf_pop_state(void)
{
    if (qvf_state_stack_size <= 0)
        return false;
    al_restore_state(&qvf_state_stack[--qvf_state_stack_size]);
    return true;
}

static void set_pointer(int x, int y)
{
    qvf_real_mouse_x = x;
    qvf_real_mouse_y = y;
    qvf_mouse_x = qvf_virtual_x(x);
    qvf_mouse_y = qvf_virtual_y(y);
}

static void follow_pointer_with_touch_0(void)
{
    if (qvf_touch[0].active) {
        qvf_touch[0].x = qvf_mouse_x;
        qvf_touch[0].y = qvf_mouse_y;
    }
}

// The logic reads keys, buttons and the pointer as state once a tick. On a
// busy machine several presses may arrive between two ticks (a click on the
// palette, then one on the picture; a click, then Ctrl+S); each must be seen
// in its order and at its place. So a change comes to the state only once a
// tick has seen the one before it: a key or button whose last change no tick
// has seen yet, any press after an unseen change, and a pointer move after
// an unseen button change first run a tick of their own.
namespace {

bool key_unseen[ALLEGRO_KEY_MAX];
bool button_unseen[QVF_MAX_MOUSE_BUTTONS];
int unseen_keys = 0, unseen_buttons = 0;

void set_input(bool *state, bool *unseen, int *unseen_count, bool down)
{
    if (*unseen || (down && unseen_keys + unseen_buttons > 0))
        run_tick();
    *state = down;
    *unseen = true;
    ++*unseen_count;
}

void set_key(int keycode, bool down)
{
    if (keycode >= 0 && keycode < ALLEGRO_KEY_MAX)
        set_input(&qvf_key[keycode], &key_unseen[keycode], &unseen_keys, down);
}

// A move of the pointer while a button's change is unseen would show that
// press or release at another place: the tick sees it where it happened.
void before_pointer_move(int x, int y)
{
    if (unseen_buttons > 0 && (x != qvf_real_mouse_x || y != qvf_real_mouse_y))
        run_tick();
}

// After a tick every change has been seen.
void end_tick(void)
{
    if (unseen_keys > 0)
        std::fill(std::begin(key_unseen), std::end(key_unseen), false);
    if (unseen_buttons > 0)
        std::fill(std::begin(button_unseen), std::end(button_unseen), false);
    unseen_keys = unseen_buttons = 0;
}

} // namespace

namespace {

// Everything qvf_may_sleep asks but the quiet ticks.
bool program_at_rest(void)
{
    if (!qvf_idle_proc || !qvf_timer || !qvf_queue || qvf_halted)
        return false;
    if (qvf_redraw_ticks > 0 || qvf_settle_ticks > 0 || qvf_need_redraw || qvf_queued_call_proc)
        return false;
    // Held keys and buttons are read as state on every tick, and a change no
    // tick has seen yet is waiting for one.
    if (unseen_keys + unseen_buttons > 0)
        return false;
    for (bool down : qvf_key)
        if (down)
            return false;
    for (bool down : qvf_mouse_button)
        if (down)
            return false;
    for (const QVF_TOUCH &touch : qvf_touch)
        if (touch.active)
            return false;
    return qvf_idle_proc(qvf_user_data);
}

} // namespace

static void mouse_button_event(const ALLEGRO_MOUSE_EVENT &mouse, bool down)
{
    before_pointer_move(mouse.x, mouse.y);
    if (mouse.button >= 1 && mouse.button <= QVF_MAX_MOUSE_BUTTONS)
        set_input(&qvf_mouse_button[mouse.button - 1], &button_unseen[mouse.button - 1], &unseen_buttons, down);
    qvf_touch[0].active = down;
    set_pointer(mouse.x, mouse.y);
    qvf_mouse_z = mouse.z;
    qvf_touch[0].x = qvf_mouse_x;
    qvf_touch[0].y = qvf_mouse_y;
    if (down)
        qvf_touch[0].primary = true;
    else
        qvf_touch[0].released = true;
}

static QVF_TOUCH *touch_entry(const ALLEGRO_TOUCH_EVENT &touch)
{
    if (touch.id < 0 || touch.id + 1 >= QVF_MAX_TOUCHES)
        return nullptr;
    QVF_TOUCH *entry = &qvf_touch[touch.id + 1];
    entry->x = (touch.x - qvf_display_offset_x) * qvf_mouse_scale_x;
    entry->y = (touch.y - qvf_display_offset_y) * qvf_mouse_scale_y;
    return entry;
}

static void display_resized(ALLEGRO_EVENT *event)
{
    ALLEGRO_DISPLAY *display = event->display.source;
    qvf_trace_start("display resized");
    al_acknowledge_resize(display);
    qvf_keep_display_size(display);
    qvf_get_base_transform();
    if (qvf_default_view) {
        qvf_default_view->need_update = true;
        qvf_select_view(qvf_default_view);
    }
    if (qvf_display) {
        al_set_clipping_rectangle(0, 0, al_get_display_width(qvf_display), al_get_display_height(qvf_display));
        al_clear_to_color(al_map_rgb(0, 0, 0));
        al_flip_display();
        al_clear_to_color(al_map_rgb(0, 0, 0));
    }
    qvf_select_view(qvf_current_view);
    if (qvf_display_width != 0 && qvf_display_height != 0) {
        qvf_mouse_scale_x = static_cast<float>(static_cast<double>(qvf_virtual_display_width) / qvf_display_width);
        qvf_mouse_scale_y = static_cast<float>(static_cast<double>(qvf_virtual_display_height) / qvf_display_height);
    }
    if (qvf_config && qvf_display) {
        char text[32];
        snprintf(text, sizeof(text), "%d", al_get_display_width(qvf_display));
        al_set_config_value(qvf_config, "QVF", "display_width", text);
        snprintf(text, sizeof(text), "%d", al_get_display_height(qvf_display));
        al_set_config_value(qvf_config, "QVF", "display_height", text);
    }
}

namespace {

// The rules of the table "What a tick draws" at the top of this file.
enum FRAME_RULE { FRAME_OWED, FRAME_SETTLING, FRAME_KEEP_ALIVE, FRAME_NONE };

FRAME_RULE tick_frame(void)
{
    if (qvf_redraw_ticks > 0)
        return FRAME_OWED;
    const int settled = QVF_SETTLE_TICKS - qvf_settle_ticks; // settling ticks gone by
    if (qvf_settle_ticks > 0 && (settled < 6 || settled % 6 == 0))
        return FRAME_SETTLING;
    if (qvf_redraw_interval > 0 && qvf_time_proc() - last_frame_time >= qvf_redraw_interval)
        return FRAME_KEEP_ALIVE;
    return FRAME_NONE;
}

// One tick of the logic: the timer's, or one run early (see the tables at
// the top of this file).
void run_tick(void)
{
    qvf_android_support_helper();
    qvf_update_menus(qvf_user_data);
    if (qvf_logic_proc)
        qvf_logic_proc(qvf_user_data);
    end_tick();
    bool quiet = true;
    switch (tick_frame()) {
    case FRAME_OWED:
        quiet = frames_asked_by_program;
        if (--qvf_redraw_ticks == 0)
            frames_asked_by_program = false;
        qvf_need_redraw = true;
        break;
    case FRAME_SETTLING:
        quiet = false;
        qvf_need_redraw = true;
        break;
    case FRAME_KEEP_ALIVE:
        qvf_need_redraw = true;
        break;
    case FRAME_NONE:
        // A frame an event brought that is still to be drawn (the queue was
        // never empty since) is no sign of rest.
        quiet = !qvf_need_redraw || frames_asked_by_program;
        break;
    }
    if (qvf_settle_ticks > 0)
        qvf_settle_ticks--;
    quiet_ticks = quiet ? quiet_ticks + 1 : 0;
}

} // namespace

void qvf_event_handler(ALLEGRO_EVENT *event)
{
    switch (event->type) {
    case ALLEGRO_EVENT_JOYSTICK_AXIS:
    case ALLEGRO_EVENT_JOYSTICK_BUTTON_DOWN:
    case ALLEGRO_EVENT_JOYSTICK_BUTTON_UP: {
        int i = qvf_get_joystick_number(event->joystick.id);
        if (i >= 0)
            al_get_joystick_state(qvf_joystick[i], &qvf_joystick_state[i]);
        break;
    }
    case ALLEGRO_EVENT_KEY_DOWN:
        set_key(event->keyboard.keycode, true);
        break;
    case ALLEGRO_EVENT_KEY_CHAR:
        if (event->keyboard.unichar != -1 && qvf_key_buffer_keys < QVF_KEY_BUFFER_SIZE)
            qvf_add_key(event->keyboard.unichar);
        if (event->keyboard.repeat && event->keyboard.keycode >= 0 && event->keyboard.keycode < ALLEGRO_KEY_MAX)
            qvf_key[event->keyboard.keycode] = true;
        break;
    case ALLEGRO_EVENT_KEY_UP:
        set_key(event->keyboard.keycode, false);
        break;
    case ALLEGRO_EVENT_MOUSE_AXES:
        before_pointer_move(event->mouse.x, event->mouse.y);
        set_pointer(event->mouse.x, event->mouse.y);
        qvf_mouse_z = event->mouse.z;
        follow_pointer_with_touch_0();
        break;
    case ALLEGRO_EVENT_MOUSE_BUTTON_DOWN:
        mouse_button_event(event->mouse, true);
        break;
    case ALLEGRO_EVENT_MOUSE_BUTTON_UP:
        mouse_button_event(event->mouse, false);
        break;
    case ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY:
        qvf_mouse_hidden = false;
        break;
    case ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY:
        qvf_mouse_hidden = true;
        break;
    case ALLEGRO_EVENT_MOUSE_WARPED:
        before_pointer_move(event->mouse.x, event->mouse.y);
        set_pointer(event->mouse.x, event->mouse.y);
        follow_pointer_with_touch_0();
        break;
    case ALLEGRO_EVENT_TIMER:
        run_tick();
        break;
    case ALLEGRO_EVENT_DISPLAY_RESIZE:
        display_resized(event);
        qvf_settle_ticks = QVF_SETTLE_TICKS;
        break;
    case ALLEGRO_EVENT_DISPLAY_CLOSE:
        if (event->display.source == qvf_display)
            qvf_exit();
        break;
    case ALLEGRO_EVENT_DISPLAY_FOUND:
        qvf_unload_atlases();
        qvf_unload_resources();
        qvf_reload_resources();
        qvf_rebuild_atlases();
        break;
    case ALLEGRO_EVENT_DISPLAY_HALT_DRAWING:
        if (qvf_timer)
            al_stop_timer(qvf_timer);
        qvf_unload_atlases();
        qvf_unload_resources();
        qvf_halted = 1;
        // The editor plays no music, so there is no stream to pause.
        qvf_save_config();
        break;
    case ALLEGRO_EVENT_DISPLAY_RESUME_DRAWING:
        if (qvf_display)
            al_acknowledge_drawing_resume(qvf_display);
        qvf_halted = 0;
        qvf_reload_resources();
        qvf_rebuild_atlases();
        qvf_set_clipping_rectangle(0, 0, 0, 0);
        if (qvf_timer)
            al_start_timer(qvf_timer);
        break;
    case ALLEGRO_EVENT_TOUCH_BEGIN:
        if (QVF_TOUCH *touch = touch_entry(event->touch)) {
            touch->active = true;
            touch->primary = event->touch.primary;
        }
        break;
    case ALLEGRO_EVENT_TOUCH_MOVE:
        touch_entry(event->touch);
        break;
    case ALLEGRO_EVENT_TOUCH_END:
    case ALLEGRO_EVENT_TOUCH_CANCEL:
        if (QVF_TOUCH *touch = touch_entry(event->touch)) {
            touch->active = false;
            touch->released = true;
        }
        break;
    case ALLEGRO_EVENT_MENU_CLICK:
        qvf_process_menu_click(static_cast<int>(event->user.data1), qvf_user_data);
        break;
    default:
        break;
    }
}
