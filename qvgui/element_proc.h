// The toolkit's standard element procedures. Each has the element-procedure
// shape: (message, element, argument) -> answer bits.
#pragma once

#include "qvgui/dialog.h"

// A push button's callback (its dp2): called with the button and the
// button's user_data when it is activated; the result is not used.
typedef int (*QVGUI_PUSH_BUTTON_CALLBACK)(QVGUI_ELEMENT *d, void *user_data);

// A slider's or scroll bar's callback (its dp2): called with the element's
// dp3 and the new value after every change; its answer bits join the
// slider's answer.
typedef int (*QVGUI_SLIDER_CALLBACK)(void *dp3, int value);

// A list's item getter (its dp): with index -1 it stores the number of items
// in *count and returns null; with an index of 0 or more (and a null count)
// it returns that item's text. dp3 is the list's dp3.
typedef const char *(*QVGUI_LIST_GETTER)(int index, int *count, void *dp3);

// A keyboard element's callback (its dp): called with the element when one
// of its keys is pressed; its answer bits become the element's answer.
typedef int (*QVGUI_KEYBOARD_CALLBACK)(QVGUI_ELEMENT *d);

// Boxes, frames, texts and buttons.
int qvgui_box_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_clear_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_frame_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_window_frame_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_text_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_button_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_push_button_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_rounded_button_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_text_button_proc(int msg, QVGUI_ELEMENT *d, int c);

// Text entry. dp is the caller's buffer, d1 the largest number of
// characters, d2 the cursor. A single-line entry whose aux1 is set takes it as
// the buffer's size in bytes and types nothing that would not fit in it.
int qvgui_edit_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_edit_integer_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_editbox_proc(int msg, QVGUI_ELEMENT *d, int c);

// Lists, sliders, check boxes, radio buttons, bitmaps and shortcuts.
int qvgui_slider_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_scroll_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_check_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_radio_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_list_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_textbox_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_bitmap_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_scaled_bitmap_proc(int msg, QVGUI_ELEMENT *d, int c);
int qvgui_keyboard_proc(int msg, QVGUI_ELEMENT *d, int c);
