// The stack of active dialogs: the application shows dialogs on top of it,
// processes the top one, draws them all and closes any of them.
#include "qvgui/dialog.h"
#include "qvgui/player_internal.h"
#include "qvgui/player_lock.h"
#include "qvgui/qvgui.h"
#include "utf8/require.h"

#include <cstdlib>
#include <cstring>

// The stack: entries 0 to qvgui_dialog_players-1 of an array with qvgui_allocated_dialog_players
// slots; the last entry is the top, the one processed and drawn over the rest.
QVGUI_DIALOG_PLAYER **qvgui_dialog_player = nullptr;
int qvgui_dialog_players = 0;
int qvgui_allocated_dialog_players = 0;

namespace {

// The array grows by this many slots at a time.
const int STACK_STEP = 16;

// Counts changes of the stack; the count when the stack was last drawn.
unsigned stack_changes = 0;
unsigned drawn_stack_changes = 0;

// Ensures a free slot above the top. Growing copies the live entries into a fresh zeroed array, so
// slots past the count stay null; on a failed allocation the old array is kept and false returned.
// Example: 16 players in 16 slots grow to 32 slots.
bool make_room(void)
{
    if (qvgui_dialog_players < qvgui_allocated_dialog_players)
        return true;
    int slots = qvgui_allocated_dialog_players + STACK_STEP;
    QVGUI_DIALOG_PLAYER **grown =
        static_cast<QVGUI_DIALOG_PLAYER **>(std::calloc(static_cast<size_t>(slots), sizeof(QVGUI_DIALOG_PLAYER *)));
    if (!grown)
        return false;
    if (qvgui_dialog_player)
        std::memcpy(grown, qvgui_dialog_player, sizeof(QVGUI_DIALOG_PLAYER *) * static_cast<size_t>(qvgui_dialog_players));
    std::free(qvgui_dialog_player);
    qvgui_dialog_player = grown;
    qvgui_allocated_dialog_players = slots;
    return true;
}

// Sources that are not installed are skipped; the joystick is added only when asked for.
void register_input(QVGUI_DIALOG_PLAYER *player, bool joystick)
{
    ALLEGRO_EVENT_QUEUE *queue = player->input_queue;
    if (al_is_keyboard_installed())
        al_register_event_source(queue, al_get_keyboard_event_source());
    if (al_is_mouse_installed())
        al_register_event_source(queue, al_get_mouse_event_source());
    if (joystick && al_is_joystick_installed())
        al_register_event_source(queue, al_get_joystick_event_source());
    if (ALLEGRO_DISPLAY *display = al_get_current_display())
        al_register_event_source(queue, al_get_display_event_source(display));
}

// Takes entry index off the stack and closes its player.
void close_entry(int index)
{
    // The entry is taken off before its player is stopped, so a close asked for during the stop no
    // longer finds it on the stack.
    QVGUI_DIALOG_PLAYER *player = qvgui_dialog_player[index];
    // Shifts the entries above index down one, keeping their order: closing entry 1 of [A,B,C]
    // leaves [A,C].
    for (int i = index; i + 1 < qvgui_dialog_players; i++)
        qvgui_dialog_player[i] = qvgui_dialog_player[i + 1];
    qvgui_dialog_players--;
    stack_changes++;
    qvgui_dialog_player[qvgui_dialog_players] = nullptr;
    // The new top resumes; an emptied stack frees its array, so the next show starts from a fresh
    // allocation.
    if (qvgui_dialog_players > 0) {
        qvgui_resume_dialog(qvgui_dialog_player[qvgui_dialog_players - 1]);
    } else {
        std::free(qvgui_dialog_player);
        qvgui_dialog_player = nullptr;
        qvgui_allocated_dialog_players = 0;
    }
    // A player whose stop is already under way is its stopper's to finish.
    if (player->closing)
        return;
    player->closing = true;
    // A threaded player is stopped through its thread, any other directly; either way it is shut
    // down afterwards.
    if (player->thread)
        qvgui_stop_dialog_thread(player);
    else
        qvgui_stop_dialog(player);
    qvgui_shutdown_dialog(player);
}

// Shared by both show calls: element user_data is set up to the end element (null proc), the first
// QVGUI_D_SETFOCUS element gets the focus (-1 if none), the old top is paused and the new player
// started and pushed. False when there are no elements, no room, or init or the thread start
// fails.
bool show(QVGUI_DIALOG *dialog, ALLEGRO_EVENT_QUEUE *queue, int flags, void *user_data, bool threaded)
{
    QVGUI_REQUIRE(dialog, "dialog");
    QVGUI_LOCK_SCOPE lock;
    qvgui_reap_players();
    QVGUI_ELEMENT *elements = dialog->elements;
    if (!elements)
        return false;
    // The caller's queue is made to listen to the toolkit-wide event source.
    if (queue)
        al_register_event_source(queue, qvgui_get_event_source());
    if (!make_room())
        return false;
    int focus = -1;
    for (int i = 0; elements[i].proc; i++) {
        elements[i].user_data = user_data;
        if (focus < 0 && (elements[i].flags & QVGUI_D_SETFOCUS))
            focus = i;
    }
    // The close proc passed here closes the player through the stack, by its element array.
    QVGUI_DIALOG_PLAYER *player = qvgui_init_dialog(elements, focus, flags, queue, user_data, qvgui_dialog_close_proc);
    if (!player)
        return false;
    QVGUI_DIALOG_PLAYER *below = qvgui_dialog_players > 0 ? qvgui_dialog_player[qvgui_dialog_players - 1] : nullptr;
    if (below)
        qvgui_pause_dialog(below);
    // Stacked dialogs get no joystick input.
    register_input(player, false);
    if (threaded) {
        if (!qvgui_start_dialog_thread(player)) {
            qvgui_shutdown_dialog(player);
            // Pausing may have closed it; resume only what is still on top.
            if (qvgui_dialog_players > 0 && qvgui_dialog_player[qvgui_dialog_players - 1] == below)
                qvgui_resume_dialog(below);
            return false;
        }
    } else {
        qvgui_start_dialog(player);
    }
    // Pausing the dialog below may have closed it and emptied the stack.
    if (!make_room()) {
        qvgui_shutdown_dialog(player);
        return false;
    }
    // The push comes after the start, so the stack holds only players that started.
    qvgui_dialog_player[qvgui_dialog_players++] = player;
    stack_changes++;
    return true;
}

} // namespace

bool qvgui_close_player(QVGUI_DIALOG_PLAYER *player)
{
    QVGUI_LOCK_SCOPE lock;
    // Searched by player pointer under the lock; close_entry runs under the same hold.
    for (int i = 0; i < qvgui_dialog_players; i++) {
        if (qvgui_dialog_player[i] == player) {
            close_entry(i);
            return true;
        }
    }
    return false;
}

bool qvgui_show_dialog(QVGUI_DIALOG *dialog, ALLEGRO_EVENT_QUEUE *queue, int flags, void *user_data)
{
    return show(dialog, queue, flags, user_data, false);
}

bool qvgui_show_dialog_thread(QVGUI_DIALOG *dialog, ALLEGRO_EVENT_QUEUE *queue, int flags, void *user_data)
{
    return show(dialog, queue, flags, user_data, true);
}

bool qvgui_close_dialog_by_element(QVGUI_ELEMENT *dialog)
{
    QVGUI_LOCK_SCOPE lock;
    qvgui_reap_players();
    // Matches on the element array; only the lowest matching entry is closed per call.
    for (int i = 0; i < qvgui_dialog_players; i++) {
        if (qvgui_dialog_player[i]->dialog == dialog) {
            close_entry(i);
            return true;
        }
    }
    return false;
}

void qvgui_close_dialog(QVGUI_DIALOG *dialog)
{
    if (dialog && dialog->elements)
        qvgui_close_dialog_by_element(dialog->elements);
}

bool qvgui_dialog_is_active(const QVGUI_DIALOG *dialog)
{
    if (!dialog || !dialog->elements)
        return false;
    QVGUI_LOCK_SCOPE lock;
    qvgui_reap_players();
    // A player still on the stack but already closing does not count as active.
    for (int i = 0; i < qvgui_dialog_players; i++)
        if (qvgui_dialog_player[i]->dialog == dialog->elements && !qvgui_dialog_player[i]->closing)
            return true;
    return false;
}

bool qvgui_raise_dialog(QVGUI_DIALOG *dialog)
{
    if (!dialog || !dialog->elements)
        return false;
    QVGUI_LOCK_SCOPE lock;
    qvgui_reap_players();
    int index = -1;
    // Takes the lowest matching entry that is not closing.
    for (int i = 0; i < qvgui_dialog_players && index < 0; i++)
        if (qvgui_dialog_player[i]->dialog == dialog->elements && !qvgui_dialog_player[i]->closing)
            index = i;
    if (index < 0)
        return false;
    const int top = qvgui_dialog_players - 1;
    if (index == top)
        return true;
    QVGUI_DIALOG_PLAYER *raised = qvgui_dialog_player[index];
    // Pausing the old top can close players and shift the array, so the raised player is looked up
    // again by pointer.
    qvgui_pause_dialog(qvgui_dialog_player[top]);
    // Pausing may have closed players: find the raised one again.
    index = -1;
    for (int i = 0; i < qvgui_dialog_players && index < 0; i++)
        if (qvgui_dialog_player[i] == raised)
            index = i;
    if (index < 0)
        return false;
    // Shifts those above it down one and puts it on top: raising A in [A,B,C] gives [B,C,A].
    for (int i = index; i + 1 < qvgui_dialog_players; i++)
        qvgui_dialog_player[i] = qvgui_dialog_player[i + 1];
    qvgui_dialog_player[qvgui_dialog_players - 1] = raised;
    qvgui_resume_dialog(raised);
    return true;
}

// Returns 1 when the element array was found on the stack and closed, 0 otherwise.
int qvgui_dialog_close_proc(QVGUI_ELEMENT *dialog)
{
    return qvgui_close_dialog_by_element(dialog) ? 1 : 0;
}

int qvgui_logic(void)
{
    QVGUI_LOCK_SCOPE lock;
    qvgui_reap_players();
    if (qvgui_dialog_players == 0)
        return 0;
    QVGUI_DIALOG_PLAYER *top = qvgui_dialog_player[qvgui_dialog_players - 1];
    // Only the top gets input here, and a threaded top is left to its own thread.
    if (!top->threaded)
        qvgui_process_dialog(top);
    return 0;
}

void qvgui_render(void)
{
    QVGUI_LOCK_SCOPE lock;
    qvgui_reap_players();
    // Bottom to top, so the top dialog is drawn last over the rest; then the current stack counts
    // as drawn.
    for (int i = 0; i < qvgui_dialog_players; i++)
        qvgui_draw_dialog(qvgui_dialog_player[i]);
    drawn_stack_changes = stack_changes;
}

bool qvgui_wants_redraw(void)
{
    QVGUI_LOCK_SCOPE lock;
    qvgui_reap_players();
    if (stack_changes != drawn_stack_changes)
        return true; // a dialog came or went
    for (int i = 0; i < qvgui_dialog_players; i++) {
        const QVGUI_DIALOG_PLAYER *player = qvgui_dialog_player[i];
        if (player->redraw)
            return true;
        // Each element list ends at the first element with a null proc.
        for (int e = 0; player->dialog && player->dialog[e].proc; e++)
            if (player->dialog[e].flags & QVGUI_D_DIRTY)
                return true; // an element asked to be drawn again (a fade)
    }
    return false;
}

int qvgui_get_active_dialogs(void)
{
    QVGUI_LOCK_SCOPE lock;
    qvgui_reap_players();
    return qvgui_dialog_players;
}

int qvgui_set_focus_element(QVGUI_ELEMENT *element)
{
    QVGUI_LOCK_SCOPE lock;
    if (!element || qvgui_dialog_players == 0)
        return 0;
    QVGUI_DIALOG_PLAYER *top = qvgui_dialog_player[qvgui_dialog_players - 1];
    const int n = qvgui_player_length(top);
    // Only elements of the top dialog, before its end element, can take the focus; any other
    // pointer gives 0.
    if (element < top->dialog || element >= top->dialog + n)
        return 0;
    // The pointer difference is the element's index in the top dialog.
    return qvgui_set_player_focus(top, static_cast<int>(element - top->dialog));
}
