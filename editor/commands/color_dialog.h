// The colour editor: a dialog that sets one mouse button's colour to any
// four bytes (red, green, blue and straight alpha) with sliders, number
// fields and a hex field that follow each other.
#pragma once

#include "editor/raster/color_text.h"

#include <allegro5/allegro.h>
#include <stddef.h>

struct APP_STATE;
struct APP_DIALOG_MEASURES;
struct QVGUI_DIALOG;
struct QVGUI_ELEMENT;

// Which button's colour the dialog edits.
#define APP_COLOR_LEFT 0
#define APP_COLOR_RIGHT 1

// The dialog's text fields: the four channels in the order red, green,
// blue, alpha, then the hex field.
#define APP_COLOR_FIELD_HEX 4
#define APP_COLOR_FIELDS 5

// Reads a channel's number: one to three decimal digits with a value up to
// 255. False for anything else, and value is left alone.
bool app_parse_channel(const char *text, int *value);

// What a field's element knows about itself: the editor it belongs to and
// which field (or, for a slider, which channel) it is.
struct APP_COLOR_FIELD_REF {
    struct APP_COLOR_EDITOR *editor;
    int field;
};

// The dialog and what it is editing.
struct APP_COLOR_EDITOR {
    QVGUI_DIALOG *dialog;
    int target; // APP_COLOR_LEFT or APP_COLOR_RIGHT
    unsigned char rgba[4];
    // The fields' texts: three digits each, and '#' with eight digits.
    char text[APP_COLOR_FIELDS][16];
    // Whether a field's text is a colour (a channel's number, a hex colour):
    // the dialog sets a colour only while every field holds one.
    bool valid[APP_COLOR_FIELDS];
    // A field's whole text is selected, so what is typed replaces it: the
    // hex field's when the dialog opens, a field's when Tab brings the focus.
    bool selected[APP_COLOR_FIELDS];
    // The field a mouse button went down on, until it takes the focus.
    int pressed_field;
    // Element indices in the dialog.
    int slider[4];
    int field[APP_COLOR_FIELDS];
    int swatch, okay, cancel;
    APP_COLOR_FIELD_REF ref[APP_COLOR_FIELDS];
};

// Builds the dialog with its top left corner at (0, 0); null when it cannot
// be made. Destroyed with app_destroy_color_editor.
APP_COLOR_EDITOR *app_create_color_editor(APP_STATE *app, const APP_DIALOG_MEASURES &m);
void app_destroy_color_editor(APP_COLOR_EDITOR *editor);

// Loads the themes and builds the dialog unless an earlier call did, centred
// on the display; false when it cannot be made.
bool app_prepare_color_editor(APP_STATE *app);

// Puts a colour into every field and slider; the hex text is selected.
void app_color_editor_load(APP_COLOR_EDITOR *editor, const unsigned char rgba[4]);

// The text of `field` changed (typed by the user): when it holds a colour,
// the colour takes it and the other fields and sliders follow; otherwise
// the field is marked as refused and nothing else changes.
void app_color_editor_field_changed(APP_COLOR_EDITOR *editor, int field);

// The slider of `channel` moved to `value`: the colour and the fields follow.
void app_color_editor_slider_changed(APP_COLOR_EDITOR *editor, int channel, int value);

// True when every field holds a colour, so Okay and Enter may set it.
bool app_color_editor_acceptable(const APP_COLOR_EDITOR *editor);

// Opens the dialog on the colour of the left or right button. When the
// dialog is open already it is brought forward and keeps what it edits.
// True when it was shown now.
bool app_edit_color(APP_STATE *app, int target);

// The command: edits the left button's colour (key E). Returns 0.
int ui_menu_proc_edit_color(int id, void *data);

// Okay: the button's colour becomes the edited one and is remembered in the
// settings. Returns 1.
int ui_proc_color_okay(QVGUI_ELEMENT *d, void *data);

// The swatch of a button's colour at the top of the palette column under the
// virtual point (x, y): APP_COLOR_LEFT, APP_COLOR_RIGHT, or -1 for none.
int app_color_swatch_at(const APP_STATE *app, int x, int y);

// A left button press at `time` (seconds) on swatch `swatch` (-1: elsewhere).
// True when it is the second press of a double click on the same swatch: a
// press on it less than half a second after the one before.
bool app_note_swatch_press(APP_STATE *app, int swatch, double time);
