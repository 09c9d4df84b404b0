// Toolkit set-up and shut-down.
#include "qvgui/qvgui.h"

bool qvgui_initialized = false;
bool event_source_initialized = false;
ALLEGRO_EVENT_SOURCE qvgui_event_source;

bool qvgui_init(void)
{
    if (qvgui_initialized)
        return false;
    qvgui_initialized = true;
    return true;
}

void qvgui_exit(void)
{
    if (!qvgui_initialized)
        return;
    // Only a default theme that was made needs destroying; asking for it here
    // would build one just to throw it away.
    QVGUI_THEME *theme = qvgui_get_default_theme_if_made();
    if (theme)
        qvgui_destroy_theme(theme);
    qvgui_unload_resources(nullptr, true);
    qvgui_initialized = false;
}

ALLEGRO_EVENT_SOURCE *qvgui_get_event_source(void)
{
    // Made on first use, whether by showing a dialog with a queue or by a
    // caller that wants to listen before any dialog is shown.
    if (!event_source_initialized) {
        al_init_user_event_source(&qvgui_event_source);
        event_source_initialized = true;
    }
    return &qvgui_event_source;
}
