// A modal run: one dialog outside the stack, processed and drawn by a loop of
// its own until it closes.
#include "qvgui/dialog.h"
#include "qvgui/player_internal.h"
#include "utf8/require.h"

// Runs the dialog to its end on the calling thread and returns the index carried by the close
// event, or -1 on cancel or when the player cannot be made; it is never put on the stack. Without
// a queue for the player's events the loop never runs and focus_obj comes back as the result.
int qvgui_do_dialog_interval(QVGUI_ELEMENT *dialog, double seconds, int focus_obj)
{
    QVGUI_REQUIRE(dialog, "dialog");
    QVGUI_DIALOG_PLAYER *player = qvgui_init_dialog(dialog, focus_obj, 0, nullptr, nullptr, nullptr);
    if (!player)
        return -1;
    ALLEGRO_EVENT_QUEUE *input = player->input_queue;
    if (al_is_keyboard_installed())
        al_register_event_source(input, al_get_keyboard_event_source());
    if (al_is_mouse_installed())
        al_register_event_source(input, al_get_mouse_event_source());
    if (al_is_joystick_installed())
        al_register_event_source(input, al_get_joystick_event_source());
    if (ALLEGRO_DISPLAY *display = al_get_current_display())
        al_register_event_source(input, al_get_display_event_source(display));
    ALLEGRO_TIMER *timer = nullptr;
    // A positive interval adds a timer to the input queue, so the loop also wakes every `seconds`
    // without input; if the timer cannot be made the dialog runs without it.
    if (seconds > 0) {
        timer = al_create_timer(seconds);
        if (timer) {
            al_register_event_source(input, al_get_timer_event_source(timer));
            al_start_timer(timer);
        }
    }
    // This second queue hears the redraw, cancel and close events the player emits on its own
    // source.
    ALLEGRO_EVENT_QUEUE *queue = al_create_event_queue();
    if (queue)
        al_register_event_source(queue, &player->event_source);
    qvgui_start_dialog(player);

    int result = focus_obj;
    bool done = queue == nullptr;
    bool redraw = true;
    while (!done) {
        // The loop itself pumps the player's input: nothing else processes
        // a player outside the stack.
        if (redraw || player->redraw) {
            if (qvgui_draw_dialog(player) && player->display)
                al_flip_display();
            redraw = false;
        }
        // Blocks until some input arrives, lets the player handle it, then drains whatever toolkit
        // events that produced.
        al_wait_for_event(input, nullptr);
        qvgui_process_dialog(player);
        ALLEGRO_EVENT event;
        while (al_get_next_event(queue, &event)) {
            if (event.type == QVGUI_EVENT_REDRAW) {
                redraw = true;
            } else if (event.type == QVGUI_EVENT_CANCEL && !done) {
                result = -1;
                done = true;
            } else if (event.type == QVGUI_EVENT_CLOSE && !done) {
                result = static_cast<int>(event.user.data1);
                done = true;
            }
            if (ALLEGRO_EVENT_TYPE_IS_USER(event.type) &&
                (event.type == QVGUI_EVENT_REDRAW || event.type == QVGUI_EVENT_CANCEL ||
                 event.type == QVGUI_EVENT_CLOSE))
                al_unref_user_event(&event.user);
        }
    }
    // The player is stopped before its timer and queue are destroyed, and shut down last.
    qvgui_stop_dialog(player);
    if (timer)
        al_destroy_timer(timer);
    if (queue)
        al_destroy_event_queue(queue);
    qvgui_shutdown_dialog(player);
    return result;
}

int qvgui_do_dialog(QVGUI_ELEMENT *dialog, int focus_obj)
{
    return qvgui_do_dialog_interval(dialog, 0, focus_obj);
}
