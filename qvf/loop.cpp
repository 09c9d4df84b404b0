// The fixed-rate main loop, the framework's event processing, frame drawing,
// the deferred call and the stack of saved Allegro states.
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
static double last_frame_time = 0;
QVF_IDLE_PROC qvf_idle_proc = nullptr;
// Ticks in a row that brought no input but pointer moves the program follows
// itself, and no frame but those it asked for: it has been still as long.
static const int QUIET_TICKS_BEFORE_SLEEP = 30;
static int quiet_ticks = 0;
// The frames still to be drawn were asked for by the program alone
// (qvf_request_redraw), not by an event.
static bool frames_asked_by_program = false;

bool qvf_pointer_moves_redraw = true;
bool qvf_first_frame_at_once = false;

bool qvf_pointer_move_left_to_program(const ALLEGRO_EVENT *event)
{
    if (qvf_pointer_moves_redraw || event->type != ALLEGRO_EVENT_MOUSE_AXES)
        return false;
    for (bool held : qvf_mouse_button)
        if (held)
            return false;
    return true;
}

// Whether the settling tick now ending brings a frame: every one of the first
// few, when the window is most likely still changing, then every sixth.
static bool settle_frame_due(void)
{
    const int elapsed = QVF_SETTLE_TICKS - qvf_settle_ticks;
    return elapsed < 6 || elapsed % 6 == 0;
}

void qvf_request_redraw(void)
{
    if (qvf_redraw_ticks < 1) {
        qvf_redraw_ticks = 1;
        frames_asked_by_program = true;
    }
}

// Frames for the next QVF_REDRAW_TICKS ticks, for an event or the deferred
// call.
static void draw_after_event(void)
{
    if (qvf_redraw_ticks < QVF_REDRAW_TICKS)
        qvf_redraw_ticks = QVF_REDRAW_TICKS;
    frames_asked_by_program = false;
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

void run_tick(void);
bool program_at_rest(bool queue_empty);

// Waits for the next event with the timer stopped, so that a program at rest
// takes no ticks at all, or until the frame that keeps the window's picture
// once in a while (qvf_redraw_interval) is due; false when that time came
// without an event.
bool wait_at_rest(ALLEGRO_EVENT *event)
{
    al_stop_timer(qvf_timer);
    if (qvf_redraw_interval <= 0) {
        al_wait_for_event(qvf_queue, event);
        return true;
    }
    const double wait = last_frame_time + qvf_redraw_interval - al_get_time();
    return al_wait_for_event_timed(qvf_queue, event, static_cast<float>(wait > 0.001 ? wait : 0.001));
}

void wake_up(bool *resting)
{
    al_start_timer(qvf_timer);
    quiet_ticks = 0;
    *resting = false;
}

// One tick now, and the frame it may bring, without waiting for the timer.
void tick_and_draw(void)
{
    run_tick();
    if (qvf_need_redraw)
        qvf_render(true);
}

// When the last tick run for pointer moves at rest ended.
double last_pointer_tick = 0;

// A pointer move that the program draws for itself, come while it is at rest:
// the move and any like it queued behind it come to the state, one tick lets
// the program see where the pointer is now, and the frame it may ask for is
// drawn, all without waking the timer. A mouse may report a thousand moves a
// second: those coming sooner than a tick after the last such tick are
// gathered until then, this thread sleeping meanwhile, so that a moving
// pointer brings no more ticks or frames than the timer would, and its moves
// and any other input wait no longer than they would for the timer's tick
// (and never more than a tenth of a second, however slow the timer).
void follow_pointer_at_rest(ALLEGRO_EVENT *event)
{
    dispatch(event);
    const double wait = last_pointer_tick + al_get_timer_speed(qvf_timer) - al_get_time();
    if (wait > 0)
        al_rest(std::min(wait, 0.1));
    ALLEGRO_EVENT next;
    while (al_peek_next_event(qvf_queue, &next) && qvf_pointer_move_left_to_program(&next)) {
        al_drop_next_event(qvf_queue);
        dispatch(&next);
    }
    tick_and_draw();
    last_pointer_tick = al_get_time();
}

} // namespace

void qvf_run(void)
{
    if (qvf_timer)
        al_start_timer(qvf_timer);
    bool resting = false; // the timer is stopped: the program is at rest
    if (qvf_first_frame_at_once && qvf_redraw_ticks > 0)
        tick_and_draw();
    while (!qvf_quit) {
        if (qvf_queued_call_proc) {
            QVF_CALL_PROC proc = qvf_queued_call_proc;
            intptr_t data = qvf_queued_call_data;
            proc(data);
            qvf_queued_call_proc = nullptr;
            qvf_queued_call_data = 0;
            draw_after_event();
        }
        ALLEGRO_EVENT event;
        if (resting || qvf_may_sleep()) {
            resting = true;
            if (!wait_at_rest(&event)) {
                wake_up(&resting);
                continue; // the timer ticks again, and a frame follows
            }
            if (qvf_pointer_move_left_to_program(&event)) {
                follow_pointer_at_rest(&event);
                if (!program_at_rest(false))
                    wake_up(&resting);
                continue;
            }
            wake_up(&resting);
        } else {
            al_wait_for_event(qvf_queue, &event);
        }
        // Anything but a tick may change what is shown: the frames after the
        // next ticks draw it, once the logic has acted on it. A pointer move
        // the program follows itself is left to it.
        if (event.type != ALLEGRO_EVENT_TIMER && !qvf_pointer_move_left_to_program(&event)) {
            quiet_ticks = 0;
            draw_after_event();
        }
        dispatch(&event);
        if (qvf_need_redraw && al_is_event_queue_empty(qvf_queue))
            qvf_render(true);
        if (qvf_halted == 1) {
            if (qvf_display)
                al_acknowledge_drawing_halt(qvf_display);
            qvf_halted = 2;
        }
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
        last_frame_time = al_get_time();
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

// Everything qvf_may_sleep asks but the quiet ticks before it; the loop at
// rest stays so with events queued, as it takes them as they come.
bool program_at_rest(bool queue_empty)
{
    if (!qvf_idle_proc || !qvf_timer || !qvf_queue || qvf_halted)
        return false;
    if (qvf_redraw_ticks > 0 || qvf_settle_ticks > 0 || qvf_need_redraw || qvf_queued_call_proc ||
        (queue_empty && !al_is_event_queue_empty(qvf_queue)))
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

bool qvf_may_sleep(void)
{
    return quiet_ticks >= QUIET_TICKS_BEFORE_SLEEP && program_at_rest(true);
}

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

// One tick of the logic: the timer's, or one run early so that the logic sees
// each change of the input in turn.
void run_tick(void)
{
    qvf_android_support_helper();
    qvf_update_menus(qvf_user_data);
    if (qvf_logic_proc)
        qvf_logic_proc(qvf_user_data);
    end_tick();
    // Only a tick that may have changed the picture is followed by a
    // frame (see qvf_redraw_ticks).
    // A frame the program asked for alone leaves it as still as before.
    bool quiet = !qvf_need_redraw || frames_asked_by_program;
    if (qvf_redraw_ticks > 0) {
        qvf_redraw_ticks--;
        qvf_need_redraw = true;
        quiet = frames_asked_by_program;
        if (qvf_redraw_ticks == 0)
            frames_asked_by_program = false;
    } else if (qvf_settle_ticks > 0 && settle_frame_due()) {
        qvf_need_redraw = true;
        quiet = false;
    } else if (qvf_redraw_interval > 0 && al_get_time() - last_frame_time >= qvf_redraw_interval) {
        qvf_need_redraw = true;
        quiet = false;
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
