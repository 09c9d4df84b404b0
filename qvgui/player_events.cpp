// How a player turns events into messages: keys and characters, the pointer
// and its buttons, clicks, timers, joysticks and the display; focus moves;
// and the update step that redraws and closes.
#include "qvgui/dialog.h"
#include "qvgui/element_proc.h"
#include "qvgui/gui_resource.h"
#include "qvgui/player_internal.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Focus moves look at this many candidates at most.
const int MAX_FOCUS_CANDIDATES = 512;

// Hidden or disabled elements are never offered the focus, Tab moves, shortcuts or the default
// role; move_focus, default_target, handle_char and qvgui_player_offer_focus all skip them by this
// mask.
const uint64_t NO_TARGET = QVGUI_D_HIDDEN | QVGUI_D_DISABLED;

// No bounds check: callers either test the index with qvgui_player_is_element first or loop below
// qvgui_player_length.
QVGUI_ELEMENT &element(QVGUI_DIALOG_PLAYER *p, int i)
{
    return p->dialog[i];
}

// Sends a message; a non-zero answer counts toward the player's result and
// makes the element the one whose answer last counted.
void send(QVGUI_DIALOG_PLAYER *p, int i, int msg, int c)
{
    // Unlike a direct qvgui_object_message, an answer other than D_O_K also makes the element
    // p->obj, so a D_CLOSE in it later reports this element in the CLOSE event.
    int r = qvgui_object_message(&element(p, i), msg, c);
    if (r != QVGUI_D_O_K) {
        p->res |= static_cast<unsigned>(r);
        p->obj = i;
    }
}

// Keys the player handles itself; in each key handler below they are never passed on raw to the
// player's event source.
bool is_special_key(int keycode)
{
    switch (keycode) {
    case ALLEGRO_KEY_ESCAPE:
    case ALLEGRO_KEY_TAB:
    case ALLEGRO_KEY_ENTER:
    case ALLEGRO_KEY_SPACE:
    case ALLEGRO_KEY_LEFT:
    case ALLEGRO_KEY_RIGHT:
    case ALLEGRO_KEY_UP:
    case ALLEGRO_KEY_DOWN:
    case ALLEGRO_KEY_PAD_ENTER:
        return true;
    default:
        return false;
    }
}

bool is_shift(int keycode)
{
    return keycode == ALLEGRO_KEY_LSHIFT || keycode == ALLEGRO_KEY_RSHIFT;
}

void pass_key(QVGUI_DIALOG_PLAYER *p, const ALLEGRO_EVENT *event)
{
    // The copy goes out on the player's own source with no destructor, so unlike CLOSE, CANCEL and
    // REDRAW it is not reference counted.
    if (!p->pass_keys)
        return;
    ALLEGRO_EVENT copy = *event;
    al_emit_user_event(&p->event_source, &copy, nullptr);
}

bool used_char(const QVGUI_DIALOG_PLAYER *p)
{
    // An element sets D_USED_CHAR in its answer to say it consumed the key; the handlers then skip
    // Escape arming, shortcuts and passing the key on.
    return (p->res & QVGUI_D_USED_CHAR) != 0;
}

void key_wrap_up(QVGUI_DIALOG_PLAYER *p)
{
    // Run at the end of every key event so one event's consumption never leaks into the next.
    p->res &= ~static_cast<unsigned>(QVGUI_D_USED_CHAR);
}

// Tab and Shift+Tab: the other visible, enabled elements in order of their
// distance from the focus in the direction of movement, wrapping around,
// each offered the focus until one takes it.
int move_focus(QVGUI_DIALOG_PLAYER *p, bool backwards)
{
    // Worked case: n=5, f=2 forward gives keys i0→3, i1→4, i3→1, i4→2, so order 3,4,0,1; backwards
    // gives 1,0,4,3. With no focus the key is the index itself and direction is ignored.
    const int n = qvgui_player_length(p);
    const int f = p->focus_obj;
    const bool has_focus = qvgui_player_is_element(p, f);
    std::vector<std::pair<int, int>> candidates; // (sort key, index)
    // Scanning stops once 512 candidates are collected, so later elements are never offered the
    // focus.
    for (int i = 0; i < n && static_cast<int>(candidates.size()) < MAX_FOCUS_CANDIDATES; i++) {
        if ((has_focus && i == f) || (element(p, i).flags & NO_TARGET))
            continue;
        int key = i;
        if (has_focus)
            key = backwards ? (f - i + n) % n : (i - f + n) % n;
        candidates.emplace_back(key, i);
    }
    std::sort(candidates.begin(), candidates.end());
    int answer = 0;
    for (const auto &candidate : candidates) {
        // A non-forced offer leaves the focus alone when a candidate refuses, so the loop stops at
        // the first one that actually takes it.
        answer |= qvgui_player_offer_focus(p, candidate.second, &p->focus_obj, false);
        if (p->focus_obj != f)
            break;
    }
    return answer;
}

// The dialog's default element that Return activates in place of the
// focus, or -1: none when the focus is an element that closes the dialog
// (Return activates that one) or a multi-line entry (Return starts a new
// line there).
int default_target(QVGUI_DIALOG_PLAYER *p)
{
    // Checked first so Return on an exit element or a multi-line entry reaches that element rather
    // than the default.
    const int f = p->focus_obj;
    if (qvgui_player_is_element(p, f) &&
        ((element(p, f).flags & QVGUI_D_EXIT) || element(p, f).proc == qvgui_editbox_proc))
        return -1;
    const int n = qvgui_player_length(p);
    for (int i = 0; i < n; i++)
        if ((element(p, i).flags & QVGUI_D_DEFAULT) && !(element(p, i).flags & NO_TARGET))
            return i;
    return -1;
}

void handle_key_down(QVGUI_DIALOG_PLAYER *p, const ALLEGRO_EVENT *event)
{
    const int keycode = event->keyboard.keycode;
    if (is_shift(keycode))
        p->shift_down = true;
    if (keycode == ALLEGRO_KEY_ENTER || keycode == ALLEGRO_KEY_SPACE || keycode == ALLEGRO_KEY_PAD_ENTER)
        p->confirm_down = true;
    // The focus element sees KEYDOWN before the player's own handling, so it can consume Escape or
    // any key by answering D_USED_CHAR.
    if (qvgui_player_is_element(p, p->focus_obj))
        send(p, p->focus_obj, QVGUI_MSG_KEYDOWN, keycode);
    if (!used_char(p)) {
        if (keycode == ALLEGRO_KEY_ESCAPE)
            p->escape_down = true;
        else if (!is_special_key(keycode))
            pass_key(p, event);
    }
    key_wrap_up(p);
}

void handle_char(QVGUI_DIALOG_PLAYER *p, const ALLEGRO_EVENT *event)
{
    // Control and Command characters are dropped entirely: no element message, no shortcut and no
    // passing on.
    if (event->keyboard.modifiers & (ALLEGRO_KEYMOD_CTRL | ALLEGRO_KEYMOD_COMMAND))
        return;
    const int keycode = event->keyboard.keycode;
    if (qvgui_player_is_element(p, p->focus_obj)) {
        send(p, p->focus_obj, QVGUI_MSG_CHAR, event->keyboard.unichar);
        // The focus is checked again before the repeat message because the CHAR message ran
        // element code in between.
        if (event->keyboard.repeat && qvgui_player_is_element(p, p->focus_obj))
            send(p, p->focus_obj, QVGUI_MSG_KEYREPEAT, keycode);
    }
    if (used_char(p)) {
        key_wrap_up(p);
        return;
    }
    // Shortcuts: Backspace and Delete by their control characters, every
    // other key by the character typed, matched exactly.
    int shortcut = event->keyboard.unichar;
    // Backspace and Delete give the ASCII control characters 8 and 127, so an element's key field
    // can name them.
    if (keycode == ALLEGRO_KEY_BACKSPACE)
        shortcut = 8;
    else if (keycode == ALLEGRO_KEY_DELETE)
        shortcut = 127;
    if (shortcut != 0) {
        const int n = qvgui_player_length(p);
        for (int i = 0; i < n; i++) {
            // Only the first visible, enabled element with a matching key gets KEY; duplicates
            // later in the array are never reached.
            if (element(p, i).key == shortcut && !(element(p, i).flags & NO_TARGET)) {
                send(p, i, QVGUI_MSG_KEY, 0);
                break;
            }
        }
    }
    if (!used_char(p) && !is_special_key(keycode))
        pass_key(p, event);
    key_wrap_up(p);
}

void handle_key_up(QVGUI_DIALOG_PLAYER *p, const ALLEGRO_EVENT *event)
{
    const int keycode = event->keyboard.keycode;
    if (is_shift(keycode))
        p->shift_down = false;
    if (qvgui_player_is_element(p, p->focus_obj))
        send(p, p->focus_obj, QVGUI_MSG_KEYUP, keycode);
    // Return activates the dialog's default element, whatever a one-line
    // entry with the focus made of the key.
    if ((keycode == ALLEGRO_KEY_ENTER || keycode == ALLEGRO_KEY_PAD_ENTER) && p->confirm_down) {
        const int target = default_target(p);
        if (target >= 0) {
            // Cleared before the send so a D_USED_CHAR from the focus element's KEYUP answer is
            // dropped; cleared again after, and the return skips the switch below.
            key_wrap_up(p);
            send(p, target, QVGUI_MSG_KEY, 0);
            p->confirm_down = false;
            key_wrap_up(p);
            return;
        }
    }
    if (!used_char(p)) {
        switch (keycode) {
        case ALLEGRO_KEY_ESCAPE:
            // Closing needs the Escape press to have been seen here too; p->obj of -1 makes the
            // update step emit CANCEL rather than CLOSE.
            if (!(p->flags & QVGUI_PLAYER_IGNORE_ESCAPE) && p->escape_down) {
                p->obj = -1;
                p->res |= QVGUI_D_CLOSE;
            }
            break;
        case ALLEGRO_KEY_ENTER:
        case ALLEGRO_KEY_SPACE:
        case ALLEGRO_KEY_PAD_ENTER:
            if (p->confirm_down && qvgui_player_is_element(p, p->focus_obj))
                send(p, p->focus_obj, QVGUI_MSG_KEY, 0);
            p->confirm_down = false;
            break;
        case ALLEGRO_KEY_TAB:
        case ALLEGRO_KEY_LEFT:
        case ALLEGRO_KEY_RIGHT:
        case ALLEGRO_KEY_UP:
        case ALLEGRO_KEY_DOWN:
            // The focus index is resynced from the elements' D_GOTFOCUS flags; of these keys only
            // Tab moves the focus here, its direction set by the tracked Shift state.
            p->focus_obj = qvgui_find_dialog_focus(p->dialog);
            if (keycode == ALLEGRO_KEY_TAB)
                p->res |= static_cast<unsigned>(move_focus(p, p->shift_down));
            break;
        default:
            // Non-special keys no element consumed go out on the player's source, as with KEY_DOWN
            // and CHAR.
            pass_key(p, event);
            break;
        }
    }
    key_wrap_up(p);
}

void handle_pointer_motion(QVGUI_DIALOG_PLAYER *p, const ALLEGRO_EVENT *event)
{
    const int x = event->mouse.x;
    const int y = event->mouse.y;
    // On a change, the old element gets LOSTMOUSE before the new one gets GOTMOUSE, each with its
    // D_GOTMOUSE flag updated.
    const int m = qvgui_find_mouse_object(p->dialog, x, y);
    if (m != p->mouse_obj) {
        if (qvgui_player_is_element(p, p->mouse_obj)) {
            element(p, p->mouse_obj).flags &= ~static_cast<uint64_t>(QVGUI_D_GOTMOUSE);
            send(p, p->mouse_obj, QVGUI_MSG_LOSTMOUSE, 0);
        }
        if (qvgui_player_is_element(p, m)) {
            element(p, m).flags |= QVGUI_D_GOTMOUSE;
            send(p, m, QVGUI_MSG_GOTMOUSE, 0);
        }
        p->mouse_obj = m;
        // The forced offer means moving onto an element that refuses the focus, or off every
        // element (m is -1), takes the focus away unless its holder answers LOSTFOCUS with
        // D_WANTFOCUS.
        if (p->mouse_focus && m != p->focus_obj)
            p->res |= static_cast<unsigned>(qvgui_player_offer_focus(p, m, &p->focus_obj, true));
    }
    // A position of (-1,-1) is treated as no position: element coordinates stay as they were and
    // no MOUSEMOVE is sent.
    if (!(x == -1 && y == -1)) {
        const int n = qvgui_player_length(p);
        for (int i = 0; i < n; i++) {
            element(p, i).mouse_x = x;
            element(p, i).mouse_y = y;
        }
        // Every element gets the coordinates, but only D_TRACKMOUSE elements get MOUSEMOVE; their
        // answers join res without changing p->obj.
        for (int i = 0; i < n; i++)
            if (element(p, i).flags & QVGUI_D_TRACKMOUSE)
                p->res |= static_cast<unsigned>(qvgui_object_message(&element(p, i), QVGUI_MSG_MOUSEMOVE, 0));
    }
    // Wheel motion goes to the element under the pointer, not the focus element.
    if (event->mouse.dz != 0 && qvgui_player_is_element(p, p->mouse_obj))
        send(p, p->mouse_obj, QVGUI_MSG_WHEEL, event->mouse.dz);
    if (event->mouse.dw != 0 && qvgui_player_is_element(p, p->mouse_obj))
        send(p, p->mouse_obj, QVGUI_MSG_HWHEEL, event->mouse.dw);
}

void handle_button_down(QVGUI_DIALOG_PLAYER *p, const ALLEGRO_EVENT *event)
{
    // A press on an element other than the last pressed one starts a new click sequence.
    if (p->click_obj != p->mouse_obj)
        p->click_count = 0;
    p->click_obj = p->mouse_obj;
    if (!qvgui_player_is_element(p, p->click_obj))
        return;
    const int pressed = p->click_obj;
    // Sent directly rather than through send so this press's own answer r stays available for the
    // focus test below.
    const int r = qvgui_object_message(&element(p, pressed), QVGUI_MSG_MOUSEDOWN, static_cast<int>(event->mouse.button));
    if (r != QVGUI_D_O_K) {
        p->res |= static_cast<unsigned>(r);
        p->obj = pressed;
    }
    // A press closes nothing: only the wish for the focus survives. The
    // focus goes to the pressed element when this press asked for it, not
    // when an earlier press left the bit behind.
    p->res &= QVGUI_D_WANTFOCUS;
    if (!(r & QVGUI_D_WANTFOCUS))
        return;
    // qvgui_player_offer_focus has already moved the focus if the element accepted; this block
    // acts only when its returned answer still carries D_WANTFOCUS, which can come only from the
    // GOTFOCUS reply.
    int answer = qvgui_player_offer_focus(p, pressed, &p->focus_obj, false);
    if (answer & QVGUI_D_WANTFOCUS) {
        if (qvgui_player_is_element(p, p->focus_obj))
            element(p, p->focus_obj).flags &= ~static_cast<uint64_t>(QVGUI_D_GOTFOCUS);
        element(p, pressed).flags |= QVGUI_D_GOTFOCUS;
        p->focus_obj = pressed;
    }
}

void handle_button_up(QVGUI_DIALOG_PLAYER *p, const ALLEGRO_EVENT *event)
{
    const int button = static_cast<int>(event->mouse.button);
    // A D_TRACKMOUSE element that was pressed gets the release even when the pointer has left it;
    // otherwise the element under the pointer does.
    if (qvgui_player_is_element(p, p->click_obj)) {
        if (element(p, p->click_obj).flags & QVGUI_D_TRACKMOUSE)
            send(p, p->click_obj, QVGUI_MSG_MOUSEUP, button);
        else if (qvgui_player_is_element(p, p->mouse_obj))
            send(p, p->mouse_obj, QVGUI_MSG_MOUSEUP, button);
    }
    // Worked case: two releases of button 1 over the same element within the click period give
    // count 1 then 2, and when the click timer fires handle_timer sends DCLICK. A release
    // elsewhere cancels the sequence.
    if (p->click_obj == p->mouse_obj) {
        if (p->click_timer)
            al_start_timer(p->click_timer);
        if (button == p->click_button) {
            p->click_count++;
        } else {
            p->click_button = button;
            p->click_count = 1;
        }
    } else {
        p->click_count = 0;
        p->click_obj = -1;
    }
}

// The click timer is stopped as it fires, so one CLICK or DCLICK is sent per sequence;
// click_button -1 makes the next release start again at count 1.
void handle_timer(QVGUI_DIALOG_PLAYER *p, const ALLEGRO_EVENT *event)
{
    ALLEGRO_TIMER *source = event->timer.source;
    if (p->click_timer && source == p->click_timer) {
        al_stop_timer(p->click_timer);
        if (qvgui_player_is_element(p, p->click_obj)) {
            send(p, p->click_obj, p->click_count >= 2 ? QVGUI_MSG_DCLICK : QVGUI_MSG_CLICK, p->click_button);
            p->click_button = -1;
        }
        p->click_count = 0;
    } else if (p->joy_timer && source == p->joy_timer) {
        al_stop_timer(p->joy_timer);
        if (p->joy_button && qvgui_player_is_element(p, p->focus_obj))
            send(p, p->focus_obj, QVGUI_MSG_KEY, 0);
        p->joy_button = false;
    } else {
        // Any other timer counts as a tick; Allegro's 64-bit count keeps its low 32 bits to fit
        // the message argument.
        int count = static_cast<int>(static_cast<uint32_t>(event->timer.count));
        p->res |= static_cast<unsigned>(qvgui_dialog_message(p->dialog, QVGUI_MSG_TIMER, count, p));
    }
}

// Resources are unloaded and reloaded for the player's display, not the event's source display,
// which is used only for acknowledging.
void handle_display(QVGUI_DIALOG_PLAYER *p, const ALLEGRO_EVENT *event)
{
    ALLEGRO_DISPLAY *source = event->display.source;
    switch (event->type) {
    case ALLEGRO_EVENT_DISPLAY_EXPOSE:
    case ALLEGRO_EVENT_DISPLAY_RESIZE:
        p->redraw = true;
        qvgui_player_emit(p, QVGUI_EVENT_REDRAW, 0, 0, false);
        break;
    case ALLEGRO_EVENT_DISPLAY_CLOSE:
        p->res |= QVGUI_D_CLOSE;
        break;
    case ALLEGRO_EVENT_DISPLAY_LOST:
        qvgui_unload_resources(p->display, false);
        break;
    case ALLEGRO_EVENT_DISPLAY_FOUND:
        qvgui_reload_resources(p->display);
        break;
    case ALLEGRO_EVENT_DISPLAY_HALT_DRAWING:
        qvgui_unload_resources(p->display, false);
        // Resources are unloaded before the halt is acknowledged; drawing_halted then makes
        // qvgui_draw_dialog return false until drawing resumes.
        if (source)
            al_acknowledge_drawing_halt(source);
        p->drawing_halted = true;
        break;
    case ALLEGRO_EVENT_DISPLAY_RESUME_DRAWING:
        if (source)
            al_acknowledge_drawing_resume(source);
        // Reloading follows the acknowledgement, and the forced redraw repaints what was lost
        // while halted.
        qvgui_reload_resources(p->display);
        p->drawing_halted = false;
        p->redraw = true;
        qvgui_player_emit(p, QVGUI_EVENT_REDRAW, 0, 0, false);
        break;
    default:
        break;
    }
}

} // namespace

// Counts entries up to the terminating element with a null proc; linear in the dialog's size on
// every call.
int qvgui_player_length(const QVGUI_DIALOG_PLAYER *player)
{
    int n = 0;
    while (player->dialog[n].proc)
        n++;
    return n;
}

// Walks entries 0 through index so an index past the terminator is rejected without reading beyond
// it; -1, meaning no element, is false.
bool qvgui_player_is_element(const QVGUI_DIALOG_PLAYER *player, int index)
{
    if (index < 0)
        return false;
    for (int i = 0; i <= index; i++)
        if (!player->dialog[i].proc)
            return false;
    return true;
}

void qvgui_player_apply_request(QVGUI_DIALOG_PLAYER *player, const ALLEGRO_EVENT *event)
{
    // The controller source is shared by every started player, so each one acts only on requests
    // whose data4 names it.
    if (!ALLEGRO_EVENT_TYPE_IS_USER(event->type))
        return;
    if (reinterpret_cast<QVGUI_DIALOG_PLAYER *>(event->user.data4) != player)
        return;
    switch (event->type) {
    case QVGUI_EVENT_PAUSE:
        player->paused = true;
        break;
    case QVGUI_EVENT_RESUME:
        player->paused = false;
        break;
    case QVGUI_EVENT_STOP:
        // stopped marks the stop as the owner's own, so qvgui_stop_dialog does not run the close
        // callback for it.
        player->running = false;
        player->stopped = true;
        break;
    default:
        break;
    }
}

void qvgui_player_handle_event(QVGUI_DIALOG_PLAYER *p, const ALLEGRO_EVENT *event)
{
    switch (event->type) {
    case ALLEGRO_EVENT_KEY_DOWN:
        handle_key_down(p, event);
        break;
    case ALLEGRO_EVENT_KEY_CHAR:
        handle_char(p, event);
        break;
    case ALLEGRO_EVENT_KEY_UP:
        handle_key_up(p, event);
        break;
    case ALLEGRO_EVENT_MOUSE_AXES:
    case ALLEGRO_EVENT_MOUSE_WARPED:
        handle_pointer_motion(p, event);
        break;
    case ALLEGRO_EVENT_MOUSE_BUTTON_DOWN:
        handle_button_down(p, event);
        break;
    case ALLEGRO_EVENT_MOUSE_BUTTON_UP:
        handle_button_up(p, event);
        break;
    case ALLEGRO_EVENT_TIMER:
        handle_timer(p, event);
        break;
    case ALLEGRO_EVENT_JOYSTICK_AXIS:
        // Axis motion counts only for the stick in joy_stick, which qvgui_init_dialog sets to 0.
        if (event->joystick.stick == p->joy_stick && p->joy_timer)
            al_start_timer(p->joy_timer);
        break;
    case ALLEGRO_EVENT_JOYSTICK_BUTTON_UP:
        p->joy_button = true;
        if (p->joy_timer)
            al_start_timer(p->joy_timer);
        break;
    case ALLEGRO_EVENT_JOYSTICK_CONFIGURATION:
        if (al_is_joystick_installed())
            al_reconfigure_joysticks();
        break;
    case ALLEGRO_EVENT_DISPLAY_EXPOSE:
    case ALLEGRO_EVENT_DISPLAY_RESIZE:
    case ALLEGRO_EVENT_DISPLAY_CLOSE:
    case ALLEGRO_EVENT_DISPLAY_LOST:
    case ALLEGRO_EVENT_DISPLAY_FOUND:
    case ALLEGRO_EVENT_DISPLAY_HALT_DRAWING:
    case ALLEGRO_EVENT_DISPLAY_RESUME_DRAWING:
        handle_display(p, event);
        break;
    default:
        break;
    }
}

int qvgui_player_offer_focus(QVGUI_DIALOG_PLAYER *p, int i, int *f, bool forced)
{
    // Offering the focus to its current holder does nothing, as does offering it to a hidden or
    // disabled element, even when forced.
    if (i == *f)
        return QVGUI_D_O_K;
    const bool target = qvgui_player_is_element(p, i);
    if (target && (element(p, i).flags & NO_TARGET))
        return QVGUI_D_O_K;
    int answer = QVGUI_D_O_K;
    if (target) {
        answer = qvgui_object_message(&element(p, i), QVGUI_MSG_WANTFOCUS, 0);
        if (answer & QVGUI_D_WANTFOCUS) {
            answer &= ~QVGUI_D_WANTFOCUS;
            // The new element is marked before GOTFOCUS and the old one loses D_GOTFOCUS first, so
            // at most one element carries the flag at a time.
            if (qvgui_player_is_element(p, *f)) {
                // A claimed focus cannot be refused.
                answer |= qvgui_object_message(&element(p, *f), QVGUI_MSG_LOSTFOCUS, 0) & ~QVGUI_D_WANTFOCUS;
                element(p, *f).flags &= ~static_cast<uint64_t>(QVGUI_D_GOTFOCUS);
            }
            *f = i;
            element(p, i).flags |= QVGUI_D_GOTFOCUS;
            answer |= qvgui_object_message(&element(p, i), QVGUI_MSG_GOTFOCUS, 0);
            answer |= QVGUI_D_REDRAW_ALL;
            return answer;
        }
    }
    // Not forced: a refusal leaves the focus where it was.
    if (!forced)
        return answer;
    // Forced with no current holder: the focus index is normalised to -1.
    if (!qvgui_player_is_element(p, *f)) {
        *f = -1;
        return answer;
    }
    answer |= qvgui_object_message(&element(p, *f), QVGUI_MSG_LOSTFOCUS, 0);
    // Forced: the holder may keep the focus by answering LOSTFOCUS with D_WANTFOCUS; otherwise the
    // focus becomes -1 and everything redraws.
    if (answer & QVGUI_D_WANTFOCUS)
        return QVGUI_D_O_K; // the focus element keeps the focus
    element(p, *f).flags &= ~static_cast<uint64_t>(QVGUI_D_GOTFOCUS);
    *f = -1;
    return answer | QVGUI_D_REDRAW_ALL;
}

bool qvgui_player_update(QVGUI_DIALOG_PLAYER *p)
{
    const int n = qvgui_player_length(p);
    for (int i = 0; i < n; i++) {
        // A dirty element makes the whole dialog redraw, not just that element.
        if (element(p, i).flags & QVGUI_D_DIRTY) {
            element(p, i).flags &= ~static_cast<uint64_t>(QVGUI_D_DIRTY);
            p->res |= QVGUI_D_REDRAW_ALL;
        }
    }
    // A disabled element loses the focus flag here, and the check below then clears the player's
    // focus index if no element holds the flag.
    for (int i = 0; i < n; i++) {
        uint64_t &flags = element(p, i).flags;
        if ((flags & QVGUI_D_GOTFOCUS) && (flags & QVGUI_D_DISABLED))
            flags &= ~static_cast<uint64_t>(QVGUI_D_GOTFOCUS);
    }
    if (qvgui_find_dialog_focus(p->dialog) < 0)
        p->focus_obj = -1;
    if (p->res & (QVGUI_D_REDRAW | QVGUI_D_REDRAWME | QVGUI_D_REDRAW_ALL))
        p->redraw = true;
    if (p->res & QVGUI_D_CLOSE) {
        // An invalid p->obj (Escape, closing the display) yields CANCEL with data1 -1; otherwise
        // CLOSE carries the index and the element's address.
        if (p->obj < 0 || !qvgui_player_is_element(p, p->obj)) {
            qvgui_player_emit(p, QVGUI_EVENT_CANCEL, -1, 0, p->emit_global);
        } else {
            qvgui_player_emit(p, QVGUI_EVENT_CLOSE, p->obj, reinterpret_cast<intptr_t>(&element(p, p->obj)),
                              p->emit_global);
        }
        // True means the player was taken off the stack; take_event returns true then and the
        // processing loop stops touching it.
        if (qvgui_close_player(p))
            return true;
        // Not on the stack (a modal run, or a player its owner runs):
        // the owner has been told once and decides.
        p->res &= ~static_cast<unsigned>(QVGUI_D_CLOSE);
    }
    // Cleared last so a character consumed during this event does not suppress keys in the next
    // one.
    p->res &= ~static_cast<unsigned>(QVGUI_D_USED_CHAR);
    return false;
}
