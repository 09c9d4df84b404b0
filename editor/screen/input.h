// Interface mode: the keyboard shortcuts and clicks on the tool strip, the
// palette, the canvas and the face previews.
#pragma once

#include <allegro5/allegro.h>

struct APP_STATE;

// One interface tick. An open dialog takes the whole tick.
void app_ui_logic(APP_STATE *app);

// The keyboard shortcuts, in their fixed order; a handled key is consumed.
// Ctrl is the left Control key only.
void app_handle_shortcuts(APP_STATE *app);

// Stands in front of the framework's event handler.
void app_event_handler(ALLEGRO_EVENT *event, void *data);
