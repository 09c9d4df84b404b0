// The toolkit's GUI resources: fonts and nine-patch bitmaps loaded once per
// file, size and display and shared by every theme slot that uses them. The
// address of each slot holding a resource is registered, so that after the
// display loses its drawing surface the resources can be destroyed, made
// again and every slot patched to the new object.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#include "qvgui/nine_patch.h"

#define QVGUI_RESOURCE_BITMAP 0
#define QVGUI_RESOURCE_FONT 1
#define QVGUI_RESOURCE_BUILTIN_FONT 2

#define QVGUI_MAX_RESOURCES 256
#define QVGUI_MAX_REFERENCES 256
#define QVGUI_RESOURCE_PATH_SIZE 1024

struct QVGUI_RESOURCE {
    int type;
    char path[QVGUI_RESOURCE_PATH_SIZE]; // empty for the built-in font
    void *data;                          // NINE_PATCH_BITMAP or ALLEGRO_FONT
    int size;                            // font size; 0 for bitmaps
    ALLEGRO_DISPLAY *display;            // current display when loaded
    bool unloaded;                       // data was destroyed; it only identifies the slots now
    QVGUI_RESOURCE *fallback;            // font whose glyphs this font fell back on when unloaded
};

extern QVGUI_RESOURCE *qvgui_resource[QVGUI_MAX_RESOURCES];
extern int qvgui_resources;
extern ALLEGRO_FONT **qvgui_font[QVGUI_MAX_REFERENCES];
extern int qvgui_fonts;
extern NINE_PATCH_BITMAP **qvgui_bitmap[QVGUI_MAX_REFERENCES];
extern int qvgui_bitmaps;

bool qvgui_load_font(ALLEGRO_FONT **slot, const char *name, int size);
bool qvgui_load_bitmap(NINE_PATCH_BITMAP **slot, const char *name);
QVGUI_RESOURCE *qvgui_find_resource(const char *name, int key);
QVGUI_RESOURCE *qvgui_get_resource(void);
void qvgui_unload_resources(ALLEGRO_DISPLAY *display, bool remove);
bool qvgui_reload_resource(QVGUI_RESOURCE *resource);
bool qvgui_reload_resources(ALLEGRO_DISPLAY *display);
void qvgui_remove_font_reference(ALLEGRO_FONT **slot);
void qvgui_remove_bitmap_reference(NINE_PATCH_BITMAP **slot);

// Registers a slot that already holds a loaded resource (a theme copying
// another theme's slots); false when the table is full or the slot holds no
// resource.
bool qvgui_add_font_reference(ALLEGRO_FONT **slot);
bool qvgui_add_bitmap_reference(NINE_PATCH_BITMAP **slot);
