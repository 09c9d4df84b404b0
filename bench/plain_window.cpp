// The least an Allegro program does to show a window like the editor's: the
// baseline editor_session_bench measures the editor's start-up against. It
// makes a GTK top-level window (the kind the editor's menu bar needs) with
// the editor's new-display flags and options, at the editor's size on a
// 1920 x 1080 screen (its 408 x 424 screen twice enlarged), clears it once,
// shows that frame and then waits, showing the frame again when the window
// is exposed, until it is killed.
// Usage: plain_window [width height]
#include <allegro5/allegro.h>
#include <allegro5/allegro_native_dialog.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    int width = 816, height = 848;
    if (argc == 3) {
        width = atoi(argv[1]);
        height = atoi(argv[2]);
    }
    if (width <= 0 || height <= 0 || !al_init() || !al_init_native_dialog_addon()) {
        printf("plain_window: Allegro could not start\n");
        return 1;
    }
    al_set_new_display_option(ALLEGRO_SUPPORTED_ORIENTATIONS,
                              width > height ? ALLEGRO_DISPLAY_ORIENTATION_LANDSCAPE
                                             : ALLEGRO_DISPLAY_ORIENTATION_PORTRAIT,
                              ALLEGRO_REQUIRE);
    al_set_new_display_flags(ALLEGRO_GTK_TOPLEVEL | ALLEGRO_GENERATE_EXPOSE_EVENTS);
    al_set_new_display_option(ALLEGRO_VSYNC, 1, ALLEGRO_SUGGEST);
    ALLEGRO_DISPLAY *display = al_create_display(width, height);
    ALLEGRO_EVENT_QUEUE *queue = display ? al_create_event_queue() : nullptr;
    if (!queue) {
        printf("plain_window: no window\n");
        return 1;
    }
    al_register_event_source(queue, al_get_display_event_source(display));
    for (;;) {
        al_clear_to_color(al_map_rgb(64, 96, 128));
        al_flip_display();
        ALLEGRO_EVENT event;
        do
            al_wait_for_event(queue, &event);
        while (event.type != ALLEGRO_EVENT_DISPLAY_EXPOSE);
    }
}
