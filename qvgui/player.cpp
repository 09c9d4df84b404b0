// The dialog player's life: creation, start (in the application's loop or on
// a thread of its own), processing, drawing, requests, stop and shut-down.
//
// Stopping a threaded player: the stop destroys the timers, asks the thread
// to end (a STOP request), puts the toolkit lock down, waits for the thread
// and takes the lock up again. The close callback, which tells the owner
// that the player stopped, runs only when the owner did not start the stop;
// the `closing` mark set before it makes a close that comes back through the
// stack only take the player off the stack, so no close runs twice. A
// dialog thread that stops or shuts down its own player does not wait for
// itself: its loop ends, and a player shut down there is handed to the
// toolkit when the thread ends, to be joined and freed by the next stack call
// on another thread.
#include "qvgui/dialog.h"
#include "qvgui/input_state.h"
#include "qvgui/player_internal.h"
#include "qvgui/player_lock.h"
#include "qvgui/qvgui.h"
#include "utf8/require.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The source on which the toolkit sends requests to players; every started
// player's queue listens to it.
ALLEGRO_EVENT_SOURCE dialog_controller;
bool init = false;

// The player whose dialog thread this is.
thread_local QVGUI_DIALOG_PLAYER *own_player = nullptr;

// Players shut down on their own threads, waiting to be joined and freed.
std::vector<QVGUI_DIALOG_PLAYER *> finished_players;

const double CLICK_PERIOD = 0.3;
const double JOY_PERIOD = 0.3;
const double TICK_PERIOD = 0.25;
const double THREAD_WAIT = 0.02;

void send_request(QVGUI_DIALOG_PLAYER *player, ALLEGRO_EVENT_TYPE type)
{
    ALLEGRO_EVENT event = {};
    event.user.type = type;
    event.user.data4 = reinterpret_cast<intptr_t>(player);
    al_emit_user_event(&dialog_controller, &event, nullptr);
}

void destroy_timer(QVGUI_DIALOG_PLAYER *player, ALLEGRO_TIMER **timer, bool unregister)
{
    if (!*timer)
        return;
    if (unregister && player->input_queue)
        al_unregister_event_source(player->input_queue, al_get_timer_event_source(*timer));
    al_destroy_timer(*timer);
    *timer = nullptr;
}

ALLEGRO_TIMER *make_timer(QVGUI_DIALOG_PLAYER *player, double period)
{
    ALLEGRO_TIMER *timer = al_create_timer(period);
    if (timer)
        al_register_event_source(player->input_queue, al_get_timer_event_source(timer));
    return timer;
}

// Frees what is left of a player whose thread has ended or was never made.
void free_player(QVGUI_DIALOG_PLAYER *player)
{
    al_destroy_user_event_source(&player->event_source);
    al_destroy_event_queue(player->input_queue);
    std::free(player);
}

// Takes one event from the queue and handles it; the update step follows.
// True when the player closed.
bool take_event(QVGUI_DIALOG_PLAYER *player, const ALLEGRO_EVENT *event)
{
    qvgui_note_input_event(event);
    qvgui_player_apply_request(player, event);
    player->busy++;
    if (player->paused) {
        if (player->threaded)
            player->res |= static_cast<unsigned>(qvgui_dialog_message(player->dialog, QVGUI_MSG_IDLE, 0, player));
    } else {
        qvgui_player_handle_event(player, event);
    }
    player->busy--;
    if (player->finish_on_exit) {
        // An element closed its own dialog while handling the event: the
        // player was shut down but kept until now. A dialog thread's player
        // is freed when the thread ends.
        if (!player->threaded)
            free_player(player);
        return true;
    }
    return qvgui_player_update(player);
}

void *dialog_thread(ALLEGRO_THREAD *, void *arg)
{
    QVGUI_DIALOG_PLAYER *player = static_cast<QVGUI_DIALOG_PLAYER *>(arg);
    own_player = player;
    for (;;) {
        qvgui_lock();
        if (!player->running) {
            qvgui_unlock();
            break;
        }
        if (player->redraw)
            qvgui_player_emit(player, QVGUI_EVENT_REDRAW, 0, 0, false);
        ALLEGRO_EVENT_QUEUE *queue = player->input_queue;
        qvgui_unlock();

        ALLEGRO_EVENT event;
        bool got = al_wait_for_event_timed(queue, &event, THREAD_WAIT);

        qvgui_lock();
        if (player->running) {
            if (got)
                take_event(player, &event);
            else
                qvgui_player_update(player);
        }
        qvgui_unlock();
    }
    // Nothing may touch the player once it is in the finished list.
    qvgui_lock();
    if (player->finish_on_exit)
        finished_players.push_back(player);
    qvgui_unlock();
    own_player = nullptr;
    return nullptr;
}

// Keeps a player for the length of a stop or shut-down, which may run its
// close callback: a callback that stops or shuts down its own player does so
// in full, and a player shut down meanwhile is freed when the outermost of
// these calls returns (its own thread frees it when it ends). To be made
// under the toolkit lock.
class Hold {
public:
    explicit Hold(QVGUI_DIALOG_PLAYER *player) : player_(player) { player_->busy++; }
    ~Hold()
    {
        if (--player_->busy == 0 && player_->finish_on_exit && own_player != player_)
            free_player(player_);
    }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
    QVGUI_DIALOG_PLAYER *player_;
};

} // namespace

void qvgui_event_destructor(ALLEGRO_USER_EVENT *) {}

void qvgui_player_emit(QVGUI_DIALOG_PLAYER *player, ALLEGRO_EVENT_TYPE type, intptr_t data1, intptr_t data2,
                       bool global)
{
    ALLEGRO_EVENT event = {};
    event.user.type = type;
    event.user.data1 = data1;
    event.user.data2 = data2;
    event.user.data4 = reinterpret_cast<intptr_t>(player);
    al_emit_user_event(&player->event_source, &event, qvgui_event_destructor);
    if (global) {
        ALLEGRO_EVENT copy = {};
        copy.user.type = type;
        copy.user.data1 = data1;
        copy.user.data2 = data2;
        copy.user.data4 = reinterpret_cast<intptr_t>(player);
        al_emit_user_event(qvgui_get_event_source(), &copy, qvgui_event_destructor);
    }
}

QVGUI_DIALOG_PLAYER *qvgui_own_thread_player(void)
{
    return own_player;
}

void qvgui_reap_players(void)
{
    while (!finished_players.empty()) {
        QVGUI_DIALOG_PLAYER *player = finished_players.back();
        finished_players.pop_back();
        // The thread put itself here as its last act under the lock; it
        // takes the lock no more, so waiting for it here cannot block.
        if (player->thread)
            al_destroy_thread(player->thread);
        free_player(player);
    }
}

QVGUI_DIALOG_PLAYER *qvgui_init_dialog(QVGUI_ELEMENT *dialog, int focus_obj, int flags, ALLEGRO_EVENT_QUEUE *queue,
                                       void *user_data, QVGUI_CLOSE_CALLBACK close_callback)
{
    QVGUI_REQUIRE(dialog, "dialog");
    QVGUI_DIALOG_PLAYER *player = static_cast<QVGUI_DIALOG_PLAYER *>(std::calloc(1, sizeof(QVGUI_DIALOG_PLAYER)));
    {
        QVGUI_LOCK_SCOPE lock;
        if (!init) {
            al_init_user_event_source(&dialog_controller);
            init = true;
        }
    }
    if (!player)
        return nullptr;
    player->dialog = dialog;
    player->input_queue = al_create_event_queue();
    if (!player->input_queue) {
        std::free(player);
        return nullptr;
    }
    al_init_user_event_source(&player->event_source);
    player->pass_keys = true;
    player->mouse_focus = true;
    player->obj = -1;
    player->mouse_obj = -1;
    player->click_obj = -1;
    player->escape_down = false;
    player->confirm_down = false;
    player->emit_global = queue != nullptr;
    player->joy_stick = 0;
    player->user_data = user_data;
    player->close_callback = close_callback;
    player->flags = flags;

    ALLEGRO_DISPLAY *display = al_get_current_display();
    for (int i = 0; dialog[i].proc; i++) {
        dialog[i].display = display;
        dialog[i].root = dialog;
    }
    player->res |= static_cast<unsigned>(qvgui_dialog_message(dialog, QVGUI_MSG_START, 0, player));
    player->redraw = true;
    const uint64_t cleared = QVGUI_D_GOTFOCUS | QVGUI_D_GOTMOUSE | QVGUI_D_INTERNAL | QVGUI_D_TRACKMOUSE;
    for (int i = 0; dialog[i].proc; i++)
        dialog[i].flags &= ~cleared;

    int mouse_x, mouse_y;
    qvgui_sync_input_state();
    qvgui_get_pointer(&mouse_x, &mouse_y, nullptr);
    player->mouse_obj = qvgui_find_mouse_object(dialog, mouse_x, mouse_y);
    if (player->mouse_obj >= 0)
        dialog[player->mouse_obj].flags |= QVGUI_D_GOTMOUSE;

    int candidate = focus_obj >= 0 ? focus_obj : player->mouse_obj;
    player->focus_obj = candidate;
    if (qvgui_player_is_element(player, candidate) &&
        (qvgui_object_message(&dialog[candidate], QVGUI_MSG_WANTFOCUS, 0) & QVGUI_D_WANTFOCUS))
        dialog[candidate].flags |= QVGUI_D_GOTFOCUS;
    player->paused = false;
    return player;
}

bool qvgui_start_dialog(QVGUI_DIALOG_PLAYER *player)
{
    QVGUI_REQUIRE(player, "player");
    QVGUI_LOCK_SCOPE lock;
    player->click_timer = make_timer(player, CLICK_PERIOD);
    player->joy_timer = make_timer(player, JOY_PERIOD);
    player->tick_timer = make_timer(player, TICK_PERIOD);
    if (player->tick_timer)
        al_start_timer(player->tick_timer);
    player->display = al_get_current_display();
    al_register_event_source(player->input_queue, &dialog_controller);
    player->running = true;
    player->stopped = false;
    player->shift_down = false;
    player->click_count = 0;
    player->redraw = true;
    player->threaded = false;
    return true;
}

bool qvgui_start_dialog_thread(QVGUI_DIALOG_PLAYER *player)
{
    QVGUI_REQUIRE(player, "player");
    QVGUI_LOCK_SCOPE lock;
    if (player->thread)
        return true;
    player->thread = al_create_thread(dialog_thread, player);
    if (!player->thread)
        return false;
    al_register_event_source(player->input_queue, &dialog_controller);
    qvgui_start_dialog(player);
    player->threaded = true;
    // The thread handles nothing before the caller puts the lock down.
    al_start_thread(player->thread);
    return true;
}

bool qvgui_stop_dialog(QVGUI_DIALOG_PLAYER *player)
{
    QVGUI_REQUIRE(player, "player");
    QVGUI_LOCK_SCOPE lock;
    Hold hold(player);
    destroy_timer(player, &player->click_timer, true);
    destroy_timer(player, &player->joy_timer, true);
    destroy_timer(player, &player->tick_timer, false);
    if (player->threaded && !player->stopped && !player->closing) {
        // The owner did not ask for this stop: tell it, once.
        player->closing = true;
        if (player->close_callback)
            player->close_callback(player->dialog);
    }
    return true;
}

bool qvgui_stop_dialog_thread(QVGUI_DIALOG_PLAYER *player)
{
    QVGUI_REQUIRE(player, "player");
    QVGUI_REQUIRE(player->thread, "player->thread");
    QVGUI_LOCK_SCOPE lock;
    Hold hold(player);
    qvgui_stop_dialog(player);
    player->running = false;
    if (own_player == player) {
        // On its own thread: the loop ends when this message returns.
        player->stopped = true;
        return true;
    }
    // The close callback may have stopped the thread already.
    ALLEGRO_THREAD *thread = player->thread;
    if (!thread)
        return true;
    player->thread = nullptr;
    al_set_thread_should_stop(thread);
    send_request(player, QVGUI_EVENT_STOP);
    // The thread may be waiting for the lock to handle its last event.
    int depth = qvgui_unlock_all();
    al_join_thread(thread, nullptr);
    al_destroy_thread(thread);
    qvgui_relock(depth);
    al_unregister_event_source(player->input_queue, &dialog_controller);
    return true;
}

void qvgui_shutdown_dialog(QVGUI_DIALOG_PLAYER *player)
{
    if (!player)
        return;
    QVGUI_LOCK_SCOPE lock;
    if (player->finish_on_exit)
        return; // already shut down, kept until the call handling it returns
    Hold hold(player);
    if (player->thread)
        qvgui_stop_dialog_thread(player);
    else
        qvgui_stop_dialog(player); // timers of a player never stopped
    // The close callback may have shut it down meanwhile: it ended once.
    if (player->finish_on_exit)
        return;
    player->res |= static_cast<unsigned>(qvgui_dialog_message(player->dialog, QVGUI_MSG_END, 0, player));
    // Freed when the hold lets go, unless it is handling an event (or is its
    // own thread's), which frees it when done.
    player->finish_on_exit = true;
}

bool qvgui_pause_dialog(QVGUI_DIALOG_PLAYER *player)
{
    QVGUI_REQUIRE(player, "player");
    QVGUI_LOCK_SCOPE lock;
    send_request(player, QVGUI_EVENT_PAUSE);
    // Its thread takes the request itself; an unthreaded player must see it
    // before another dialog takes the application's processing. One of its
    // own elements showing the new dialog pauses it at once, without
    // handling its other events in the middle of this one.
    if (player->busy > 0)
        player->paused = true;
    else if (!player->threaded)
        qvgui_process_dialog(player);
    return true;
}

bool qvgui_resume_dialog(QVGUI_DIALOG_PLAYER *player)
{
    QVGUI_REQUIRE(player, "player");
    send_request(player, QVGUI_EVENT_RESUME);
    return true;
}

int qvgui_process_dialog(QVGUI_DIALOG_PLAYER *player)
{
    QVGUI_REQUIRE(player, "player");
    QVGUI_LOCK_SCOPE lock;
    // A threaded player's queue belongs to its thread; a player handling an
    // event finishes it before it takes the next.
    if (player->threaded || player->busy > 0)
        return 0;
    ALLEGRO_EVENT event;
    while (al_get_next_event(player->input_queue, &event)) {
        if (take_event(player, &event))
            break;
    }
    return 0;
}

bool qvgui_draw_dialog(QVGUI_DIALOG_PLAYER *player)
{
    QVGUI_REQUIRE(player, "player");
    QVGUI_LOCK_SCOPE lock;
    if (player->drawing_halted || (player->threaded && !player->thread))
        return false;
    for (int i = 0; player->dialog[i].proc; i++)
        player->dialog[i].flags &= ~static_cast<uint64_t>(QVGUI_D_DIRTY);
    player->redraw = false;

    ALLEGRO_STATE target_state;
    al_store_state(&target_state, ALLEGRO_STATE_TARGET_BITMAP);
    // Without a display (drawing into a bitmap), the current target is used.
    if (player->display)
        al_set_target_backbuffer(player->display);
    if (!al_get_target_bitmap()) {
        al_restore_state(&target_state);
        return false;
    }
    ALLEGRO_STATE transform_state;
    al_store_state(&transform_state, ALLEGRO_STATE_TRANSFORM);
    int cx, cy, cw, ch;
    al_get_clipping_rectangle(&cx, &cy, &cw, &ch);
    ALLEGRO_TRANSFORM identity;
    al_identity_transform(&identity);
    al_use_transform(&identity);
    if (player->flags & QVGUI_PLAYER_CLEAR_SCREEN)
        al_clear_to_color(al_map_rgba(0, 0, 0, 255));
    player->res |= static_cast<unsigned>(qvgui_dialog_message(player->dialog, QVGUI_MSG_DRAW, 0, player));
    al_set_clipping_rectangle(cx, cy, cw, ch);
    al_restore_state(&transform_state);
    al_restore_state(&target_state);
    player->res &= ~static_cast<unsigned>(QVGUI_D_REDRAW | QVGUI_D_REDRAWME | QVGUI_D_REDRAW_ALL);
    return true;
}

int qvgui_set_player_focus(QVGUI_DIALOG_PLAYER *player, int index)
{
    QVGUI_REQUIRE(player, "player");
    QVGUI_LOCK_SCOPE lock;
    return qvgui_player_offer_focus(player, index, &player->focus_obj, true);
}

ALLEGRO_EVENT_SOURCE *qvgui_get_player_event_source(QVGUI_DIALOG_PLAYER *player)
{
    return player ? &player->event_source : nullptr;
}

bool qvgui_listen_for_events(QVGUI_DIALOG_PLAYER *player, ALLEGRO_EVENT_SOURCE *source)
{
    if (!player || !source)
        return false;
    al_register_event_source(player->input_queue, source);
    return true;
}
