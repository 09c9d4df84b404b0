// Placeholder for the common button until the button elements land.
#include "qvgui/element_proc.h"

int qvgui_button_proc(int, QVGUI_ELEMENT *, int) { return QVGUI_D_O_K; }
