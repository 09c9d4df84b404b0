// Shapes of the procedures the standard elements keep in their data
// pointers: the slider's change callback, the list's item getter and the
// keyboard element's callback.
#pragma once

struct QVGUI_ELEMENT;

// Slider and scroll bar (`dp2`): called with the element's `dp3` and the new
// value after every change; its answer bits join the slider's answer.
typedef int (*QVGUI_SLIDER_CALLBACK)(void *dp3, int value);

// List (`dp`): with index -1 it stores the number of items in *count and
// returns null; with an index of 0 or more (and a null count) it returns that
// item's text. `dp3` is the list's `dp3`.
typedef const char *(*QVGUI_LIST_GETTER)(int index, int *count, void *dp3);

// Keyboard element (`dp`): called with the element when one of its keys is
// pressed; its answer bits become the element's answer.
typedef int (*QVGUI_KEYBOARD_CALLBACK)(QVGUI_ELEMENT *d);
