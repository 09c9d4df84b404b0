// The editor's frame: a plain background until the editor screen lands.
#include "editor/app.h"

#include <allegro5/allegro.h>

void app_logic(void *data)
{
    (void)data;
}

void app_render(void *data)
{
    (void)data;
    al_clear_to_color(al_map_rgb(48, 48, 56));
}
