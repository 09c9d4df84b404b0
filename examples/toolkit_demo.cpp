// A dialog holding every element of the dialog toolkit, themed with the
// project's themes, to see and try them under a display.
//
//   toolkit-demo [--data <folder>] [--screenshot <file.png>] [--fill-fields]
//
// The data folder defaults to data/ beside the executable. With
// --screenshot the demo draws its dialog for a moment, saves the picture
// and ends. With --fill-fields it types into every text field past its
// limit, reports whether each kept to its buffer, and ends. The dialog closes with its Close button, Escape or the window's
// close button.
#include "qvgui/qvgui.h"
#include "qvgui/wrapped_text.h"
#include "utf8/unicode.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The window's size; main also uses it to centre the dialog.
const int display_w = 760, display_h = 520;

// One theme per kind of element, all loaded from the data folder by load_themes.
struct Themes {
    QVGUI_THEME *box, *button, *field, *toggle;
};

// What the elements' callbacks report, shown by the status line.
struct DemoState {
    // The counters are raised by count_push and reset_sliders, and update_status writes them into
    // `status`.
    int pushes = 0;
    int resets = 0;
    int volume = 40;
    // The status lines are buffers that text elements point at, so rewriting them changes what the
    // next frame draws.
    char status[256] = "";
    char list_status[128] = "";
    char slider_status[128] = "";
};

const char *const faces[] = {
    "Normal\tF1", "Happy\tF2", "Pain\tF3", "Upset\tF4", "Surprised", "Sleepy", "Angry", "Laughing",
    "Winking", "Crying", "Bored", "Cool", "Puzzled", "Scared", "Sick", "Proud",
};
const int face_count = static_cast<int>(sizeof faces / sizeof faces[0]);

// The list asks for its item count with a negative index, and for each item's text with 0 to
// count-1; an index past the end gets an empty string.
const char *get_face(int index, int *count, void *)
{
    if (index < 0) {
        *count = face_count;
        return nullptr;
    }
    return index < face_count ? faces[index] : "";
}

int count_push(QVGUI_ELEMENT *, void *user_data)
{
    // user_data is the DemoState that main hands to qvgui_show_dialog.
    static_cast<DemoState *>(user_data)->pushes++;
    return 0;
}

int volume_changed(void *dp3, int value)
{
    // dp3 is the DemoState given to the horizontal slider in build_dialog.
    static_cast<DemoState *>(dp3)->volume = value;
    return QVGUI_D_O_K;
}

// Elements whose values the status lines read.
struct Watched {
    // Kept so that update_status can read the list's selection and the vertical slider's value.
    QVGUI_ELEMENT *list, *vslider;
};

int reset_sliders(QVGUI_ELEMENT *d)
{
    // Walks the element array from its root up to the element with no procedure, and zeroes the
    // value (d2) of each slider, including the vertical one.
    for (QVGUI_ELEMENT *e = d->root; e && e->proc; e++)
        if (e->proc == qvgui_slider_proc)
            e->d2 = 0;
    DemoState *state = static_cast<DemoState *>(d->user_data);
    // The volume is set here as well, so the status line shows 0 straight away.
    state->volume = 0;
    state->resets++;
    return QVGUI_D_REDRAW;
}

std::string data_file(const std::string &folder, const char *name) { return folder + "/" + name; }

bool load_themes(const std::string &folder, Themes *t)
{
    // All four themes are attempted even when an earlier one fails; the result is true only when
    // all of them loaded.
    t->box = qvgui_load_theme(data_file(folder, "box_theme.ini").c_str(), 0);
    t->button = qvgui_load_theme(data_file(folder, "button_theme.ini").c_str(), 0);
    t->field = qvgui_load_theme(data_file(folder, "listbox_theme.ini").c_str(), 0);
    t->toggle = qvgui_load_theme(data_file(folder, "toggle_theme.ini").c_str(), 0);
    return t->box && t->button && t->field && t->toggle;
}

// Text for the first text box, which main gives a made-up scroll bar after the dialog starts.
const char *about_text =
    "This text box wraps its words and scrolls with the bar made up at its right edge: drag it, or use the "
    "mouse wheel over the text.\n\nEvery element here is one procedure answering messages: the player sends "
    "them drawing, keys, the pointer and the timer.\n\nTab moves the focus, Enter or Space activates the "
    "focused element, Escape closes the dialog.";

const char *notes_text =
    "A second text box: its scroll bar is a hidden element of its own, moved by the mouse wheel only. "
    "Roll the wheel over these lines to read the rest. They say nothing more than that.";

// Room for each field's characters at up to 4 bytes each (what a key can
// type), and every entry told its buffer's size, so typing never runs over.
const int NAME_CHARACTERS = 32;
// Digits are one byte each, so this buffer needs no room for multi-byte characters: 5 digits and a
// NUL make 6 bytes.
const int SIZE_DIGITS = 5;
const int STORY_CHARACTERS = 200;

// Element dp pointers refer to these buffers, so they must outlive the dialog.
struct Buffers {
    // 32 characters at 4 bytes each plus the NUL: 129 bytes.
    char name[NAME_CHARACTERS * 4 + 1] = "Pello";
    char size[SIZE_DIGITS + 1] = "64";
    char story[STORY_CHARACTERS * 4 + 1] = "A multi-line box:\ntype here, Enter starts a new line.";
};

QVGUI_DIALOG *build_dialog(const Themes &t, DemoState *state, Buffers *buffers, ALLEGRO_BITMAP *picture,
                           Watched *w)
{
    QVGUI_DIALOG *d = qvgui_create_dialog();
    if (!d)
        return nullptr;
    // Element data pointers are void *, so the lambda casts away const to let string literals go
    // in as dp.
    auto add = [&](QVGUI_THEME *theme, QVGUI_ELEMENT_PROC proc, int x, int y, int width, int height, int key,
                   uint64_t flags, int d1, int d2, const void *dp, void *dp2, void *dp3) {
        return qvgui_dialog_add_element(d, theme, proc, x, y, width, height, key, flags, d1, d2,
                                        const_cast<void *>(dp), dp2, dp3);
    };
    void *none = nullptr;

    // The element order matters: main centres from the second element, the window frame, onward.
    add(t.box, qvgui_clear_proc, 0, 0, 0, 0, 0, 0, 0, 0, none, none, none);
    add(t.button, qvgui_window_frame_proc, 0, 0, 0, 0, 0, 0, 1, 0, "Pello toolkit demo", none, none);
    add(t.box, qvgui_box_proc, 0, 0, 720, 392, 0, 0, 0, 0, none, none, none);

    // Buttons, check boxes and radio buttons.
    int x = 12;
    add(t.button, qvgui_text_proc, x, 10, 220, 20, 0, 0, 0, 0, "Buttons", none, none);
    // Given id 1 so that the next three buttons, whose parent is 1, belong to this frame.
    QVGUI_ELEMENT *row = add(t.box, qvgui_frame_proc, x, 34, 220, 32, 0, 0, 0, 0, none, none, none);
    row->id = 1;
    QVGUI_ELEMENT *b = add(t.button, qvgui_button_proc, 0, 0, 68, 32, 0, 0, 0, 0, "Toggle", none, none);
    b->parent = 1;
    b = add(t.button, qvgui_rounded_button_proc, 0, 0, 68, 32, 0, 0, 0, 0, "Round", none, none);
    b->parent = 1;
    b = add(t.button, qvgui_text_button_proc, 0, 0, 68, 32, 0, 0, 0, 1, "Fading", none, none);
    b->parent = 1;
    // 'p' is the push button's shortcut key, and count_push goes in dp2 as its callback.
    add(t.button, qvgui_push_button_proc, x, 76, 106, 32, 'p', 0, 0, 0, "Push", reinterpret_cast<void *>(static_cast<QVGUI_PUSH_BUTTON_CALLBACK>(count_push)),
        none);
    // QVGUI_D_EXIT makes this button close the dialog, which ends main's loop.
    add(t.button, qvgui_push_button_proc, x + 114, 76, 106, 32, 0, QVGUI_D_EXIT, 0, 0, "Close", none, none);
    // Shows state->status, which update_status keeps current.
    add(t.button, qvgui_text_proc, x, 114, 220, 20, 0, 0, 0, 0, state->status, none, none);

    add(t.button, qvgui_text_proc, x, 146, 220, 20, 0, 0, 0, 0, "Check boxes", none, none);
    add(t.toggle, qvgui_check_proc, x, 170, 220, 20, 0, QVGUI_D_SELECTED, 0, 0, "Show the grid", none, none);
    add(t.toggle, qvgui_check_proc, x, 196, 220, 20, 0, 0, 0, 0, "Mirror strokes", none, none);
    add(t.toggle, qvgui_check_proc, x, 222, 220, 20, 0, QVGUI_D_DISABLED, 0, 0, "Disabled", none, none);

    add(t.button, qvgui_text_proc, x, 254, 220, 20, 0, 0, 0, 0, "Radio buttons", none, none);
    const char *sizes[] = {"Small", "Medium", "Large"};
    // d1 groups the radio buttons: the sizes are group 1 with Medium selected, and the sides below
    // are group 2 with Left selected.
    for (int i = 0; i < 3; i++)
        add(t.toggle, qvgui_radio_proc, x, 278 + 24 * i, 100, 22, 0, i == 1 ? QVGUI_D_SELECTED : 0,
                           1, 0, sizes[i], none, none);
    const char *sides[] = {"Left", "Right"};
    for (int i = 0; i < 2; i++)
        add(t.toggle, qvgui_radio_proc, x + 110, 278 + 24 * i, 100, 22, 0, i == 0 ? QVGUI_D_SELECTED : 0, 2, 0,
            sides[i], none, none);
    // Typed keys go to the focused element first: outside the text fields
    // r reaches the keyboard element as its shortcut.
    add(t.button, qvgui_text_proc, x, 356, 220, 20, 0, 0, 0, 0, "r: reset the sliders", none, none);
    // An element with no size that only listens for its keys, and calls reset_sliders through dp.
    add(t.button, qvgui_keyboard_proc, x, 356, 0, 0, 'r', 0, 'R', 0, reinterpret_cast<void *>(static_cast<QVGUI_KEYBOARD_CALLBACK>(reset_sliders)), none,
        none);

    // Text entry and text boxes.
    x = 250;
    add(t.button, qvgui_text_proc, x, 10, 220, 20, 0, 0, 0, 0, "Text entry", none, none);
    // d1 is the character limit and dp_size the buffer's byte size; fill_fields checks that both
    // are kept.
    add(t.field, qvgui_edit_proc, x, 34, 220, 26, 0, 0, NAME_CHARACTERS, 0, buffers->name, none, none)->dp_size =
        sizeof buffers->name;
    add(t.field, qvgui_edit_integer_proc, x, 66, 80, 26, 0, 0, SIZE_DIGITS, 0, buffers->size, none, none)->dp_size =
        sizeof buffers->size;
    add(t.button, qvgui_text_proc, x + 88, 70, 132, 20, 0, 0, 0, 0, "pixels (digits)", none, none);
    // The multi-line field gets QVGUI_D_SCROLLBAR and a scroll element right beside it.
    add(t.field, qvgui_editbox_proc, x, 98, 202, 80, 0, QVGUI_D_SCROLLBAR, STORY_CHARACTERS, 0, buffers->story, none,
        none)->dp_size = sizeof buffers->story;
    add(t.toggle, qvgui_scroll_proc, x + 204, 98, 16, 80, 0, 0, 60, 0, none, none, none);
    add(t.field, qvgui_box_proc, x, 186, 220, 128, 0, 0, 0, 0, none, none, none);
    // Inset by 2 pixels inside the box drawn just before it.
    add(t.field, qvgui_textbox_proc, x + 2, 188, 216, 124, 0, 0, 0, 0, about_text, none, none);
    add(t.field, qvgui_box_proc, x, 322, 220, 54, 0, 0, 0, 0, none, none, none);
    // The notes box is flagged QVGUI_D_SCROLLBAR, and the zero-sized scroll element after it is
    // its hidden bar.
    add(t.field, qvgui_textbox_proc, x + 2, 324, 216, 50, 0, QVGUI_D_SCROLLBAR, 96, 0, notes_text, none, none);
    add(t.field, qvgui_scroll_proc, 0, 0, 0, 0, 0, 0, 0, 0, none, none, none);

    // Lists, sliders and bitmaps.
    x = 488;
    add(t.button, qvgui_text_proc, x, 10, 220, 20, 0, 0, 0, 0, "List", none, none);
    // QVGUI_D_SETFOCUS gives the list the first focus; its d1 starts at 2, which update_status
    // reads as the selected face, Pain.
    w->list = add(t.field, qvgui_list_proc, x, 34, 220, 134, 0, QVGUI_D_SETFOCUS, 2, 0,
                  reinterpret_cast<void *>(static_cast<QVGUI_LIST_GETTER>(get_face)), none, none);
    add(t.button, qvgui_text_proc, x, 174, 220, 20, 0, 0, 0, 0, state->list_status, none, none);
    add(t.button, qvgui_text_proc, x, 206, 220, 20, 0, 0, 0, 0, "Sliders", none, none);
    // d2 starts at 40, matching DemoState::volume; volume_changed receives the state through dp3.
    add(t.toggle, qvgui_slider_proc, x, 232, 190, 18, 0, 0, 100, 40, none,
                     reinterpret_cast<void *>(static_cast<QVGUI_SLIDER_CALLBACK>(volume_changed)), state);
    // Its d2, 30 at the start, is what the status line shows as the zoom.
    w->vslider = add(t.toggle, qvgui_slider_proc, x + 202, 232, 18, 144, 0, 0, 100, 30, none, none, none);
    add(t.button, qvgui_text_proc, x, 256, 190, 20, 0, 0, 0, 0, state->slider_status, none, none);
    add(t.button, qvgui_text_proc, x, 286, 190, 20, 0, 0, 0, 0, "Bitmaps", none, none);
    add(t.box, qvgui_bitmap_proc, x, 320, 32, 32, 0, 0, 0, 0, picture, none, none);
    // The same picture is drawn at its own size and scaled to 64 and 32 pixels.
    add(t.box, qvgui_scaled_bitmap_proc, x + 44, 310, 64, 64, 0, 0, 0, 0, picture, none, none);
    add(t.box, qvgui_scaled_bitmap_proc, x + 120, 326, 32, 32, 0, 0, 0, 0, picture, none, none);
    return d;
}

void update_status(DemoState *state, const Watched &w)
{
    // Called once before the dialog is shown, so the text elements have content for the first
    // frame, and again after every logic tick.
    std::snprintf(state->status, sizeof state->status, "Pushed %d, resets %d", state->pushes, state->resets);
    // d1 is read as the highlighted index and aux2 as the chosen one; values outside the face list
    // show as "-".
    int selected = w.list->d1, activated = w.list->aux2;
    const char *name = selected >= 0 && selected < face_count ? faces[selected] : "-";
    // Only the text before the tab is shown: "Normal\tF1" becomes "Normal".
    std::string shown(name, std::strcspn(name, "\t"));
    std::string chosen = "-";
    if (activated >= 0 && activated < face_count)
        chosen.assign(faces[activated], std::strcspn(faces[activated], "\t"));
    std::snprintf(state->list_status, sizeof state->list_status, "%s, chosen: %s", shown.c_str(), chosen.c_str());
    std::snprintf(state->slider_status, sizeof state->slider_status, "Volume %d, zoom %d", state->volume,
                  w.vslider->d2);
}

std::string default_data_folder()
{
    ALLEGRO_PATH *path = al_get_standard_path(ALLEGRO_RESOURCES_PATH);
    // al_path_cstr gives the resources folder with a trailing '/', so "data" is appended directly;
    // without that path, "data" is taken relative to the working directory.
    std::string folder = path ? std::string(al_path_cstr(path, '/')) + "data" : "data";
    al_destroy_path(path);
    return folder;
}

} // namespace

// Types far more euro signs (three bytes each) into every text field than
// it takes, as a user holding the key would, and checks that each field
// stopped at its limit inside its own buffer. True when all did.
bool fill_fields(QVGUI_DIALOG *dialog, const Buffers &buffers)
{
    // Covers every single-line, integer and multi-line field in the dialog.
    for (QVGUI_ELEMENT *e = dialog->elements; e->proc; e++) {
        if (e->proc != qvgui_edit_proc && e->proc != qvgui_edit_integer_proc && e->proc != qvgui_editbox_proc)
            continue;
        // The integer field gets '9' so that its characters are digits; the others get U+20AC,
        // three bytes in UTF-8.
        const int c = e->proc == qvgui_edit_integer_proc ? '9' : 0x20AC;
        // Four times the limit: 128 euro signs (384 bytes) for the name field, whose buffer holds
        // 129 bytes.
        for (int i = 0; i < 4 * e->d1; i++)
            qvgui_object_message(e, QVGUI_MSG_CHAR, c);
    }
    struct Field {
        const char *name;
        const char *buffer;
        size_t size;
        int characters;
    } fields[] = {{"name", buffers.name, sizeof buffers.name, NAME_CHARACTERS},
                  {"size", buffers.size, sizeof buffers.size, SIZE_DIGITS},
                  {"story", buffers.story, sizeof buffers.story, STORY_CHARACTERS}};
    bool ok = true;
    for (const Field &f : fields) {
        // No NUL within the buffer's size means the text ran past it, so its length is not
        // measured.
        const bool inside = std::memchr(f.buffer, 0, f.size) != nullptr;
        const int length = inside ? ustrlen(f.buffer) : -1;
        std::printf("%s: %d characters of %d, %s its %zu bytes\n", f.name, length, f.characters,
                    inside ? "inside" : "past", f.size);
        // A field passes only when it stopped exactly at its limit; with 32 euro signs the name
        // field holds 96 bytes.
        ok = ok && inside && length == f.characters;
    }
    return ok;
}

int main(int argc, char **argv)
{
    std::string data, screenshot;
    bool fill = false;
    for (int i = 1; i < argc; i++) {
        // A flag that needs a value but comes last, or any unknown argument, prints the usage and
        // exits with 2.
        if (!std::strcmp(argv[i], "--data") && i + 1 < argc)
            data = argv[++i];
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc)
            screenshot = argv[++i];
        else if (!std::strcmp(argv[i], "--fill-fields"))
            fill = true;
        else {
            std::printf("usage: %s [--data <folder>] [--screenshot <file.png>] [--fill-fields]\n", argv[0]);
            return 2;
        }
    }
    if (!al_init() || !al_init_image_addon() || !al_init_font_addon() || !al_init_ttf_addon() ||
        !al_init_primitives_addon() || !al_install_keyboard() || !al_install_mouse()) {
        std::printf("Failed to start Allegro!\n");
        return 1;
    }
    // The default needs Allegro running, since it asks Allegro for the resources path.
    if (data.empty())
        data = default_data_folder();
    ALLEGRO_DISPLAY *display = al_create_display(display_w, display_h);
    if (!display) {
        std::printf("Failed to create display!\n");
        return 1;
    }
    al_set_window_title(display, "Pello toolkit demo");
    // Themes are loaded only after the toolkit is initialised and the display exists.
    qvgui_init();
    Themes themes;
    if (!load_themes(data, &themes)) {
        std::printf("Failed to load the themes from %s!\n", data.c_str());
        return 1;
    }
    ALLEGRO_BITMAP *picture = al_load_bitmap(data_file(data, "allegro_icon_32.png").c_str());

    DemoState state;
    Buffers buffers;
    Watched watched;
    QVGUI_DIALOG *dialog = build_dialog(themes, &state, &buffers, picture, &watched);
    if (!dialog) {
        std::printf("Failed to build the dialog!\n");
        return 1;
    }
    update_status(&state, watched);
    // Centre the window frame (placed at the panel's corner) and everything
    // after it; the frame grows around the panel when the dialog starts.
    qvgui_centre_dialog(dialog->elements + 1, display_w, display_h + 24);
    if (!qvgui_show_dialog(dialog, nullptr, 0, &state)) {
        std::printf("Failed to show the dialog!\n");
        return 1;
    }
    // What the player's start message reset: the made-up scroll bar of the
    // first text box, and the list's marked item.
    for (QVGUI_ELEMENT *e = dialog->elements; e->proc; e++) {
        if (e->proc == qvgui_textbox_proc && !(e->flags & QVGUI_D_SCROLLBAR)) {
            e->aux1 = 14;
            // The text wraps to the box's width less 4 pixels and the 14-pixel bar, 216 - 4 - 14 =
            // 198 pixels, and the result plus 4 becomes its scrollable height.
            e->aux2 = qvgui_wrapped_text_height(e->theme->state[0].font[0], e->w - 4 - e->aux1,
                                                static_cast<const char *>(e->dp)) + 4;
        }
    }
    watched.list->aux3 = 0;
    // The fill check runs on the shown dialog without drawing a frame, and ends the program with 0
    // or 1.
    if (fill) {
        const bool ok = fill_fields(dialog, buffers);
        qvgui_close_dialog(dialog);
        qvgui_destroy_dialog(dialog);
        std::printf(ok ? "every field kept to its buffer\n" : "a field ran over\n");
        return ok ? 0 : 1;
    }

    // One tick of logic per 1/60 second; only the timer is registered on this queue.
    ALLEGRO_TIMER *timer = al_create_timer(1.0 / 60);
    ALLEGRO_EVENT_QUEUE *queue = al_create_event_queue();
    al_register_event_source(queue, al_get_timer_event_source(timer));
    al_start_timer(timer);
    int frames = 0;
    int result = 0;
    bool redraw = true;
    // The loop ends once the dialog has closed, whether by Close, Escape or the window.
    while (qvgui_get_active_dialogs() > 0) {
        ALLEGRO_EVENT event;
        al_wait_for_event(queue, &event);
        if (event.type == ALLEGRO_EVENT_TIMER) {
            qvgui_logic();
            update_status(&state, watched);
            redraw = true;
        }
        // Drawing waits until the queue is empty, so ticks that pile up are all run before a
        // single frame is drawn. Active dialogs are checked again because the logic may have just
        // closed the last one.
        if (redraw && al_is_event_queue_empty(queue) && qvgui_get_active_dialogs() > 0) {
            redraw = false;
            al_set_target_backbuffer(display);
            al_clear_to_color(al_map_rgb(0x40, 0x44, 0x58));
            qvgui_render();
            // The 30th drawn frame is saved before the flip, so the file holds exactly what was
            // just rendered.
            if (!screenshot.empty() && ++frames == 30) {
                bool saved = al_save_bitmap(screenshot.c_str(), al_get_backbuffer(display));
                std::printf(saved ? "saved %s\n" : "failed to save %s\n", screenshot.c_str());
                result = saved ? 0 : 1;
                break;
            }
            al_flip_display();
        }
    }
    qvgui_close_dialog(dialog); // still shown after a screenshot
    qvgui_destroy_dialog(dialog);
    // The themes are destroyed only after the dialog that uses them.
    for (QVGUI_THEME *theme : {themes.box, themes.button, themes.field, themes.toggle})
        qvgui_destroy_theme(theme);
    // Allegro objects are released once the toolkit has shut down, and the display goes last.
    qvgui_exit();
    if (picture)
        al_destroy_bitmap(picture);
    al_destroy_event_queue(queue);
    al_destroy_timer(timer);
    al_destroy_display(display);
    return result;
}
