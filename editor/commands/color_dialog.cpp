// The colour editor. Four rows of a label, a slider and a number field for
// red, green, blue and alpha, then the hex field beside a swatch of the
// colour over the checkerboard, then Okay and Cancel. Every field and slider
// follows the others while one of them is edited; text that is no colour
// stays in its field, marked, and keeps Okay and Enter from acting.
#include "editor/commands/color_dialog.h"

#include "editor/app_state.h"
#include "editor/commands/dialogs.h"
#include "editor/screen/layout.h"
#include "editor/start/config.h"
#include "qvf/qvf.h"
#include "qvgui/element_draw.h"
#include "qvgui/qvgui.h"

#include <allegro5/allegro_primitives.h>

#include <stdio.h>
#include <string.h>

namespace {

const char *const channel_names[4] = {"Red", "Green", "Blue", "Alpha"};

// A refused field's frame.
const unsigned char refused_rgb[3] = {0xC0, 0x1E, 0x1E};

// Seconds within which a second press on a swatch makes a double click.
const double DOUBLE_CLICK_TIME = 0.5;

APP_COLOR_FIELD_REF *field_ref(const QVGUI_ELEMENT *d)
{
    return static_cast<APP_COLOR_FIELD_REF *>(d->dp3);
}

QVGUI_ELEMENT &element(APP_COLOR_EDITOR *editor, int index)
{
    return editor->dialog->elements[index];
}

// Writes the colour into every field but `except` (and every slider).
void show_color(APP_COLOR_EDITOR *editor, int except)
{
    for (int i = 0; i < 4; i++) {
        element(editor, editor->slider[i]).d2 = editor->rgba[i];
        if (i != except)
            snprintf(editor->text[i], sizeof editor->text[i], "%d", editor->rgba[i]);
    }
    if (except != APP_COLOR_FIELD_HEX) {
        editor->text[APP_COLOR_FIELD_HEX][0] = '#';
        app_format_hex_color(editor->rgba, editor->text[APP_COLOR_FIELD_HEX] + 1,
                             sizeof editor->text[APP_COLOR_FIELD_HEX] - 1);
    }
    for (int f = 0; f < APP_COLOR_FIELDS; f++) {
        if (f == except)
            continue;
        editor->valid[f] = true;
        // The cursor after the new text.
        element(editor, editor->field[f]).d2 = static_cast<int>(strlen(editor->text[f]));
    }
}

// The selected text of a focused field: highlighted, in the theme's colours
// for a selected item, over what the entry drew.
void draw_selection(QVGUI_ELEMENT *d, const char *text)
{
    const QVGUI_THEME *theme = qvgui_element_theme(d);
    const ALLEGRO_FONT *font = theme ? theme->state[QVGUI_THEME_STATE_NORMAL].font[0] : nullptr;
    if (!font || !*text)
        return;
    const int w = al_get_text_width(font, text);
    const float x = static_cast<float>(d->x), y = static_cast<float>(d->y);
    al_draw_filled_rectangle(x + 3, y + 1, x + 4 + w + 1, y + d->h - 1, theme->state[QVGUI_THEME_STATE_NORMAL].color[3]);
    al_draw_text(font, theme->state[QVGUI_THEME_STATE_HIGHLIGHT].color[0], x + 4, y + 1, ALLEGRO_ALIGN_LEFT, text);
}

void draw_refused(const QVGUI_ELEMENT *d)
{
    const ALLEGRO_COLOR red = al_map_rgb(refused_rgb[0], refused_rgb[1], refused_rgb[2]);
    al_draw_rectangle(d->x + 1.0f, d->y + 1.0f, d->x + d->w - 1.0f, d->y + d->h - 1.0f, red, 2);
}

// A text field of the dialog: a channel's number (digits only) or the hex
// colour. Enter sets the colour and closes the dialog when every field holds
// a colour, and does nothing otherwise. A selected text is replaced by what
// is typed.
int color_field_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    APP_COLOR_FIELD_REF *ref = field_ref(d);
    APP_COLOR_EDITOR *editor = ref->editor;
    const int f = ref->field;
    const bool hex = f == APP_COLOR_FIELD_HEX;
    char *text = editor->text[f];
    bool &selected = editor->selected[f];

    if (msg == QVGUI_MSG_KEYDOWN && (c == ALLEGRO_KEY_ENTER || c == ALLEGRO_KEY_PAD_ENTER)) {
        if (!app_color_editor_acceptable(editor))
            return QVGUI_D_USED_CHAR; // refused: the dialog stays
        ui_proc_color_okay(d, d->user_data);
        return QVGUI_D_CLOSE;
    }
    if (msg == QVGUI_MSG_CHAR && !hex && (c < '0' || c > '9'))
        return QVGUI_D_O_K; // a number field takes digits only
    switch (msg) {
    case QVGUI_MSG_GOTFOCUS:
        // Brought by Tab: all selected; by a press: the cursor goes where
        // the press was.
        selected = editor->pressed_field != f;
        editor->pressed_field = -1;
        break;
    case QVGUI_MSG_LOSTFOCUS:
        selected = false;
        editor->pressed_field = -1;
        break;
    case QVGUI_MSG_MOUSEDOWN:
        selected = false;
        editor->pressed_field = f;
        break;
    case QVGUI_MSG_CHAR:
        if (selected && c >= 32 && !(d->flags & QVGUI_D_INTERNAL)) {
            text[0] = '\0';
            d->d2 = 0;
            selected = false;
        }
        break;
    case QVGUI_MSG_KEYDOWN:
        if (!selected)
            break;
        if (c == ALLEGRO_KEY_BACKSPACE || c == ALLEGRO_KEY_DELETE) {
            text[0] = '\0';
            d->d2 = 0;
            selected = false;
        } else if (c == ALLEGRO_KEY_LEFT || c == ALLEGRO_KEY_RIGHT || c == ALLEGRO_KEY_HOME ||
                   c == ALLEGRO_KEY_END) {
            selected = false;
        }
        break;
    default:
        break;
    }

    char before[sizeof editor->text[0]];
    memcpy(before, text, sizeof before);
    int answer = qvgui_edit_proc(msg, d, c);
    if (strcmp(before, text) != 0) {
        app_color_editor_field_changed(editor, f);
        answer |= QVGUI_D_REDRAW;
    }
    if (msg == QVGUI_MSG_DRAW) {
        if (selected && (d->flags & QVGUI_D_GOTFOCUS))
            draw_selection(d, text);
        if (!editor->valid[f])
            draw_refused(d);
    }
    return answer;
}

// The slider's callback: dp3 is the channel's reference.
int slider_moved(void *dp3, int value)
{
    APP_COLOR_FIELD_REF *ref = static_cast<APP_COLOR_FIELD_REF *>(dp3);
    app_color_editor_slider_changed(ref->editor, ref->field, value);
    return QVGUI_D_REDRAW;
}

// A channel's slider: the toolkit's slider, which the mouse wheel also moves
// and, while it has the focus, the arrow keys, Home and End.
int color_slider_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    int value = -1;
    if (msg == QVGUI_MSG_WHEEL)
        return qvgui_slider_proc(QVGUI_MSG_HWHEEL, d, -c); // up is more
    if ((msg == QVGUI_MSG_KEYDOWN || msg == QVGUI_MSG_KEYREPEAT) && (d->flags & QVGUI_D_GOTFOCUS)) {
        switch (c) {
        case ALLEGRO_KEY_LEFT:
        case ALLEGRO_KEY_DOWN:
            value = d->d2 > 0 ? d->d2 - 1 : 0;
            break;
        case ALLEGRO_KEY_RIGHT:
        case ALLEGRO_KEY_UP:
            value = d->d2 < d->d1 ? d->d2 + 1 : d->d1;
            break;
        case ALLEGRO_KEY_HOME:
            value = 0;
            break;
        case ALLEGRO_KEY_END:
            value = d->d1;
            break;
        default:
            break;
        }
    }
    if (value < 0)
        return qvgui_slider_proc(msg, d, c);
    if (value != d->d2) {
        d->d2 = value;
        slider_moved(d->dp3, value);
    }
    return QVGUI_D_USED_CHAR | QVGUI_D_REDRAW;
}

// The colour over the editor's checkerboard, with straight alpha.
int color_swatch_proc(int msg, QVGUI_ELEMENT *d, int)
{
    if (msg != QVGUI_MSG_DRAW)
        return QVGUI_D_O_K;
    const APP_COLOR_EDITOR *editor = static_cast<const APP_COLOR_EDITOR *>(d->dp3);
    const APP_STATE *app = static_cast<const APP_STATE *>(d->user_data);
    ALLEGRO_BITMAP *tile = app ? app->background_bitmap : nullptr;
    const int tw = tile ? al_get_bitmap_width(tile) : 0, th = tile ? al_get_bitmap_height(tile) : 0;
    if (tw > 0 && th > 0) {
        for (int y = 0; y < d->h; y += th)
            for (int x = 0; x < d->w; x += tw)
                al_draw_bitmap_region(tile, 0, 0, d->w - x < tw ? d->w - x : tw, d->h - y < th ? d->h - y : th,
                                      d->x + x, d->y + y, 0);
    } else {
        al_draw_filled_rectangle(d->x, d->y, d->x + d->w, d->y + d->h, al_map_rgb(204, 204, 204));
    }
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_BLENDER);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    al_draw_filled_rectangle(d->x, d->y, d->x + d->w, d->y + d->h, app_color_from_bytes(editor->rgba));
    al_restore_state(&state);
    return QVGUI_D_O_K;
}

// Okay: a push button that does nothing while a field holds no colour. (A
// button's dp3 is its picture: the editor is found through the state.)
int color_okay_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    const APP_STATE *app = static_cast<const APP_STATE *>(d->user_data);
    const APP_COLOR_EDITOR *editor = app ? app->color_editor : nullptr;
    const bool activated = msg == QVGUI_MSG_KEY || (msg == QVGUI_MSG_MOUSEUP && c == 1);
    if (activated && editor && !app_color_editor_acceptable(editor)) {
        d->flags &= ~static_cast<uint64_t>(QVGUI_D_PRESSED);
        return QVGUI_D_REDRAWME;
    }
    return qvgui_push_button_proc(msg, d, c);
}

void *text(const char *label)
{
    return const_cast<char *>(label);
}

} // namespace

bool app_parse_channel(const char *text, int *value)
{
    if (!text || !*text)
        return false;
    int v = 0, n = 0;
    for (; *text; text++, n++) {
        if (*text < '0' || *text > '9' || n == 3)
            return false;
        v = v * 10 + (*text - '0');
    }
    if (v > 255)
        return false;
    *value = v;
    return true;
}

APP_COLOR_EDITOR *app_create_color_editor(APP_STATE *app, const APP_DIALOG_MEASURES &m)
{
    APP_COLOR_EDITOR *editor = static_cast<APP_COLOR_EDITOR *>(al_calloc(1, sizeof(APP_COLOR_EDITOR)));
    if (!editor)
        return nullptr;
    editor->dialog = qvgui_create_dialog();
    if (!editor->dialog) {
        al_free(editor);
        return nullptr;
    }
    QVGUI_DIALOG *dialog = editor->dialog;
    editor->pressed_field = -1;
    for (int f = 0; f < APP_COLOR_FIELDS; f++) {
        editor->ref[f] = {editor, f};
        editor->valid[f] = true;
    }
    const int lh = m.lh, row = lh + 16;
    const int hex_y = 8 + 4 * row, buttons_y = hex_y + row;
    // Elements are counted as they are added: their indices are the
    // dialog's own.
    auto add = [&](QVGUI_THEME *theme, QVGUI_ELEMENT_PROC proc, int x, int y, int w, int h, uint64_t flags, int d1,
                   int d2, void *dp, void *dp2, void *dp3) {
        const int index = dialog->count;
        QVGUI_ELEMENT *e =
            qvgui_dialog_add_element(dialog, theme, proc, x, y, w, h, 0, flags, d1, d2, dp, dp2, dp3);
        return e ? index : -1;
    };
    add(app->box_theme, qvgui_box_proc, 0, 0, 320, buttons_y + 40, 0, 0, 0, nullptr, nullptr, nullptr);
    for (int i = 0; i < 4; i++) {
        const int y = 8 + i * row;
        add(app->button_theme, qvgui_text_proc, 8, y, 64, lh, 0, 0, 0, text(channel_names[i]), nullptr, nullptr);
        editor->slider[i] = add(app->listbox_theme, color_slider_proc, 80, y, 160, lh, 0, 255, 0, nullptr,
                                reinterpret_cast<void *>(slider_moved), &editor->ref[i]);
        editor->field[i] = add(app->listbox_theme, color_field_proc, 248, y, 64, lh, 0, 3, 0, editor->text[i],
                               nullptr, &editor->ref[i]);
    }
    add(app->button_theme, qvgui_text_proc, 8, hex_y, 64, lh, 0, 0, 0, text("Hex"), nullptr, nullptr);
    editor->field[APP_COLOR_FIELD_HEX] =
        add(app->listbox_theme, color_field_proc, 80, hex_y, 120, lh, QVGUI_D_SETFOCUS, 9, 0,
            editor->text[APP_COLOR_FIELD_HEX], nullptr, &editor->ref[APP_COLOR_FIELD_HEX]);
    editor->swatch = add(app->listbox_theme, color_swatch_proc, 208, hex_y, 104, lh, 0, 0, 0, nullptr, nullptr, editor);
    editor->okay = add(app->button_theme, color_okay_proc, 8, buttons_y, 148, 32, QVGUI_D_EXIT, 0, 0, text("Okay"),
                       reinterpret_cast<void *>(ui_proc_color_okay), nullptr);
    editor->cancel = add(app->button_theme, qvgui_push_button_proc, 164, buttons_y, 148, 32, QVGUI_D_EXIT, 0, 0,
                         text("Cancel"), nullptr, nullptr);
    bool complete = editor->swatch >= 0 && editor->okay >= 0 && editor->cancel >= 0;
    for (int f = 0; f < APP_COLOR_FIELDS; f++)
        complete = complete && editor->field[f] >= 0 && (f == APP_COLOR_FIELD_HEX || editor->slider[f] >= 0);
    if (!complete) {
        app_destroy_color_editor(editor);
        return nullptr;
    }
    // The fields never type more than their buffers hold.
    for (int f = 0; f < APP_COLOR_FIELDS; f++)
        element(editor, editor->field[f]).aux1 = static_cast<int>(sizeof editor->text[f]);
    const unsigned char black[4] = {0, 0, 0, 255};
    app_color_editor_load(editor, black);
    return editor;
}

void app_destroy_color_editor(APP_COLOR_EDITOR *editor)
{
    if (!editor)
        return;
    qvgui_destroy_dialog(editor->dialog);
    al_free(editor);
}

bool app_prepare_color_editor(APP_STATE *app)
{
    if (app->color_editor)
        return true;
    APP_DIALOG_MEASURES m;
    if (!app_prepare_dialogs(app) || !app_measure_dialogs(app, &m))
        return false;
    app->color_editor = app_create_color_editor(app, m);
    if (!app->color_editor)
        return false;
    if (qvf_display)
        qvgui_center_dialog(app->color_editor->dialog, al_get_display_width(qvf_display),
                            al_get_display_height(qvf_display));
    return true;
}

void app_color_editor_load(APP_COLOR_EDITOR *editor, const unsigned char rgba[4])
{
    memcpy(editor->rgba, rgba, 4);
    show_color(editor, -1);
    for (bool &selected : editor->selected)
        selected = false;
    editor->selected[APP_COLOR_FIELD_HEX] = true;
    editor->pressed_field = -1;
}

void app_color_editor_field_changed(APP_COLOR_EDITOR *editor, int field)
{
    unsigned char rgba[4];
    memcpy(rgba, editor->rgba, 4);
    bool ok;
    if (field == APP_COLOR_FIELD_HEX) {
        ok = app_parse_hex_color(editor->text[field], rgba);
    } else {
        int value = 0;
        ok = app_parse_channel(editor->text[field], &value);
        rgba[field] = static_cast<unsigned char>(value);
    }
    editor->valid[field] = ok;
    if (!ok)
        return;
    memcpy(editor->rgba, rgba, 4);
    show_color(editor, field);
}

void app_color_editor_slider_changed(APP_COLOR_EDITOR *editor, int channel, int value)
{
    editor->rgba[channel] = static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
    show_color(editor, -1);
}

bool app_color_editor_acceptable(const APP_COLOR_EDITOR *editor)
{
    for (bool valid : editor->valid)
        if (!valid)
            return false;
    return true;
}

bool app_edit_color(APP_STATE *app, int target)
{
    if (!app_prepare_color_editor(app))
        return false;
    APP_COLOR_EDITOR *editor = app->color_editor;
    if (!qvgui_dialog_is_active(editor->dialog)) {
        editor->target = target;
        unsigned char rgba[4];
        app_color_bytes(target == APP_COLOR_RIGHT ? app->right_color : app->left_color, rgba);
        app_color_editor_load(editor, rgba);
    }
    return app_show_dialog(editor->dialog, app);
}

int ui_menu_proc_edit_color(int, void *data)
{
    app_edit_color(static_cast<APP_STATE *>(data), APP_COLOR_LEFT);
    return 0;
}

int ui_proc_color_okay(QVGUI_ELEMENT *, void *data)
{
    APP_STATE *app = static_cast<APP_STATE *>(data);
    APP_COLOR_EDITOR *editor = app ? app->color_editor : nullptr;
    if (!editor || !app_color_editor_acceptable(editor))
        return 1;
    ALLEGRO_COLOR &button = editor->target == APP_COLOR_RIGHT ? app->right_color : app->left_color;
    button = app_color_from_bytes(editor->rgba);
    ui_save_config(app);
    return 1;
}

int app_color_swatch_at(const APP_STATE *app, int x, int y)
{
    const int x0 = qvf_virtual_display_width - app_palette_width(app);
    const int t = app_tool_strip_height(app);
    if (y < t + 3 || y >= t + 29)
        return -1;
    if (x >= x0 + 3 && x < x0 + 33)
        return APP_COLOR_LEFT;
    if (x >= x0 + 37 && x < x0 + 67)
        return APP_COLOR_RIGHT;
    return -1;
}

bool app_note_swatch_press(APP_STATE *app, int swatch, double time)
{
    const bool twice = swatch >= 0 && app->swatch_press == swatch + 1 && time - app->swatch_press_time >= 0 &&
                       time - app->swatch_press_time < DOUBLE_CLICK_TIME;
    // A double click is done with: a third press starts a new one.
    app->swatch_press = twice ? 0 : swatch + 1;
    app->swatch_press_time = time;
    return twice;
}
