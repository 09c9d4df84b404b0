// Placeholder for the slider until the list and slider elements land: it
// draws nothing and takes nothing.
#include "qvgui/element_proc.h"

int qvgui_slider_proc(int, QVGUI_ELEMENT *, int) { return QVGUI_D_O_K; }
int qvgui_scroll_proc(int, QVGUI_ELEMENT *, int) { return QVGUI_D_O_K; }
