// The toolkit's standard element procedures. Each has the element-procedure
// shape: (message, element, argument) -> answer bits.
#pragma once

#include "qvgui/dialog.h"

// A push button's callback (its dp2): called with the button and the
// button's user_data when it is activated; the result is not used.
typedef int (*QVGUI_PUSH_BUTTON_CALLBACK)(QVGUI_ELEMENT *d, void *user_data);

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
