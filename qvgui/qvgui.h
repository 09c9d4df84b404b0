// The dialog toolkit: set-up and shut-down, and the toolkit-wide event
// source. Including this header brings in the whole toolkit interface.
#pragma once

#include <allegro5/allegro.h>

#include "qvgui/dialog.h"
#include "qvgui/element_proc.h"
#include "qvgui/gui_resource.h"
#include "qvgui/nine_patch.h"
#include "qvgui/player.h"
#include "qvgui/theme.h"
#include "utf8/unicode.h"

extern bool qvgui_initialized;
extern bool event_source_initialized;
extern ALLEGRO_EVENT_SOURCE qvgui_event_source;

bool qvgui_init(void);
void qvgui_exit(void);
ALLEGRO_EVENT_SOURCE *qvgui_get_event_source(void);
