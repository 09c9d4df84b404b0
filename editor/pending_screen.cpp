// Placeholders for the selection commit, the window title and the editor's
// event handler until the editor screen lands.
#include "editor/app.h"
#include "qvf/qvf.h"

void app_unselect(APP_STATE *) {}
void app_update_window_title(APP_STATE *) {}
void app_event_handler(ALLEGRO_EVENT *event, void *) { qvf_event_handler(event); }
