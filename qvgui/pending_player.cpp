// Placeholders for the dialog player until it lands: no dialog is ever
// active.
#include "qvgui/player.h"

bool qvgui_show_dialog(QVGUI_DIALOG *, ALLEGRO_EVENT_QUEUE *, int, void *) { return false; }
int qvgui_logic(void) { return 0; }
void qvgui_render(void) {}
int qvgui_get_active_dialogs(void) { return 0; }
