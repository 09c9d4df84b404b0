// Native menus with click and update procedures, and desktop helpers: the
// window icon, 8-bit text to UTF-8, opening a URL, the debug log.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_native_dialog.h>
#include <stdio.h>

#define QVF_MAX_MENU_ITEMS 512

typedef int (*QVF_MENU_PROC)(int id, void *data);
typedef int (*QVF_MENU_UPDATE_PROC)(ALLEGRO_MENU *menu, int id, void *data);

extern int qvf_current_menu_id;
extern QVF_MENU_PROC qvf_menu_proc[QVF_MAX_MENU_ITEMS];
extern QVF_MENU_UPDATE_PROC qvf_menu_update_proc[QVF_MAX_MENU_ITEMS];
extern ALLEGRO_MENU *qvf_menu[QVF_MAX_MENU_ITEMS];
extern bool qvf_menus_allowed;
extern bool qvf_refresh_menus_needed;
extern FILE *qvf_debug_file;

// The display the menu bar went on and the size its drawing area keeps (the
// size it had then, or the last one a mode change gave it); 0 when none.
// Repeated requests for that size without getting it stop after
// QVF_MAX_DISPLAY_SIZE_CORRECTIONS, until the size is right again.
#define QVF_MAX_DISPLAY_SIZE_CORRECTIONS 8
extern ALLEGRO_DISPLAY *qvf_menu_display;
extern int qvf_menu_display_width;
extern int qvf_menu_display_height;
extern int qvf_menu_display_corrections;

int qvf_add_menu_item(ALLEGRO_MENU *menu, const char *name, int flags, ALLEGRO_MENU *submenu,
                      QVF_MENU_PROC proc, QVF_MENU_UPDATE_PROC update_proc);
void qvf_reset_menus(void);
bool qvf_attach_menu(ALLEGRO_MENU *menu);
// A new size for the drawing area of the menu's display to keep (after a mode
// change); other displays are left alone.
void qvf_set_menu_display_size(ALLEGRO_DISPLAY *display, int width, int height);
// Called on each resize of `display` (after acknowledging it): when it is the
// menu's display, neither resizable nor filling the screen, and its drawing
// area lost its size, asks for that size back. True when it asked.
bool qvf_keep_display_size(ALLEGRO_DISPLAY *display);
int qvf_process_menu_click(int id, void *data);
void qvf_refresh_menus(void);
void qvf_update_menus(void *data);
void qvf_enable_menus(bool allowed);
bool qvf_menus_enabled(void);
void qvf_set_menu_item_flags(ALLEGRO_MENU *menu, int item, int flags);

void qvf_set_windows_icon(const char *name);
char *qvf_windows_text_to_utf8(const char *text, char *buffer, int size);
bool qvf_open_url(const char *url);
bool qvf_open_debug_log(const char *filename);
void qvf_close_debug_log(void);
void qvf_debug_message(const char *format, ...);
