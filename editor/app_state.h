// The editor's application state: the one record every editor callback gets,
// its modes and tool numbering, and the virtual screen's size.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_native_dialog.h>

#include "qvf/qvf.h"

struct QVF_FONT;
struct QVGUI_THEME;
struct QVGUI_DIALOG;
struct PELLO_AVATAR;
struct APP_COLOR_EDITOR;

#define APP_MODE_UI 0
#define APP_MODE_DRAW 1
#define APP_MODE_FLOAT 2

#define APP_TOOL_PENCIL 0
#define APP_TOOL_LINE 1
#define APP_TOOL_FILL 2
#define APP_TOOL_RECTANGLE 3
#define APP_TOOL_FILLED_RECTANGLE 4
#define APP_TOOL_CLEAR 5
#define APP_TOOL_CIRCLE 6
#define APP_TOOL_FILLED_CIRCLE 7
#define APP_TOOL_SELECT 8
#define APP_TOOL_COUNT 9

#define APP_UNSAVED_QUIT 0
#define APP_UNSAVED_NEW 1
#define APP_UNSAVED_OPEN 2
// Recovering unsaved work left by an editor that did not close, and opening
// the file named on the command line after that.
#define APP_UNSAVED_RECOVER 3
#define APP_UNSAVED_OPEN_START_FILE 4

// What the question last shown at start-up was about.
#define APP_START_ASKED_NOTHING 0
#define APP_START_ASKED_RECOVERY 1
#define APP_START_ASKED_START_FILE 2
#define APP_START_ASKED_RECOVER_CHOSEN 3
#define APP_UNSAVED_OPEN_RECENT 5

// The View menu's drawing aids (editor/commands/view_commands.cpp) and the
// avatars Open Recent lists.
#define APP_VIEW_AID_MAX 8
#define APP_RECENT_MAX 10

#define APP_VIRTUAL_WIDTH 408
#define APP_VIRTUAL_HEIGHT 424
// Keyboard, mouse, joystick, sound, aspect, recorded. Not touch input: the
// editor reads no touches (the pointer is the mouse), so it does not start
// Allegro's touch driver. (Started, it did no harm that showed: 500 starts
// with tools/start-up-campaign.sh, 200 of them with busy cores, all fine.)
#define APP_QVF_FLAGS                                                                                      \
    (QVF_USE_KEYBOARD | QVF_USE_MOUSE | QVF_USE_JOYSTICK | QVF_USE_SOUND | QVF_FORCE_ASPECT | QVF_RECORDED_FLAG)

struct APP_STATE {
    int mode;
    ALLEGRO_BITMAP *canvas;
    ALLEGRO_BITMAP *display_canvas;
    ALLEGRO_BITMAP *clipboard;
    ALLEGRO_BITMAP *float_bitmap;
    ALLEGRO_BITMAP *float_background;
    ALLEGRO_BITMAP *float_target;
    int stroke_x, stroke_y;
    // The Pencil's last pixel in the stroke: each new one is joined to it.
    int stroke_last_x, stroke_last_y;
    ALLEGRO_COLOR stroke_color;
    // The face pixel shown at the canvas's top left: a face larger than the
    // canvas is scrolled (mouse wheel) to show the rest.
    int view_x, view_y;
    int select_top, select_left, select_right, select_bottom;
    bool selection;
    int float_top, float_left, float_right, float_bottom;
    int modified;
    ALLEGRO_PATH *file_path;
    ALLEGRO_PATH *image_path;
    ALLEGRO_MENU *file_menu, *edit_menu, *tool_menu;
    int tool_menu_item[APP_TOOL_COUNT];
    ALLEGRO_MENU *image_menu, *turn_menu, *shift_menu, *help_menu, *menu_bar;
    // The View menu and the ids of its aids' items (app_view_aids order).
    ALLEGRO_MENU *view_menu;
    int view_menu_item[APP_VIEW_AID_MAX];
    // File > Open Recent: the submenu, the ids kept for its entries (one per
    // place in the list, shown only while the list is that long), how many
    // are shown and which file each shows, and the files, newest first
    // (absolute paths, al_malloc'd).
    ALLEGRO_MENU *recent_menu;
    int recent_menu_item[APP_RECENT_MAX];
    int recent_items_shown;
    int recent_item_file[APP_RECENT_MAX]; // the entry of recent_file each shown item stands for
    char *recent_file[APP_RECENT_MAX];
    int recent_count;
    // The avatar Open Recent is to open once the unsaved-changes question
    // is answered (al_malloc'd), or null.
    char *pending_open;
    int current_tool;
    bool area_done;
    ALLEGRO_COLOR left_color;
    ALLEGRO_COLOR right_color;
    ALLEGRO_COLOR hover_color;
    // Mirror drawing (key M): every stroke is drawn a second time mirrored
    // across the face's vertical centre line. Kept in the configuration.
    bool mirror;
    // The pixel grid over the enlarged canvas (key G). Kept in the
    // configuration.
    bool grid;
    // Onion skin (key O): another face shown faintly under the one being
    // edited, on the canvas only. Kept in the configuration.
    bool onion;
    // The pixel-perfect pencil (key P): a Pencil pixel that makes an L-shaped
    // corner with the ones before and after it is put back as it was. Kept
    // in the configuration.
    bool pixel_perfect;
    // While a pixel-perfect Pencil stroke goes on: the face as it was before
    // the stroke (a memory bitmap), and the stroke's last two pixels.
    ALLEGRO_BITMAP *stroke_before;
    int corner_x[2], corner_y[2];
    int corner_count;
    // The grid's lines for the whole enlarged canvas, made when first shown.
    ALLEGRO_BITMAP *grid_bitmap;
    // The stroke in progress is Fill with Shift held: it replaces the
    // clicked colour over the whole face.
    bool replace_stroke;
    // A button went down to pick a colour from the face (key I or Alt held):
    // no stroke starts until every button is up again.
    bool pick_press;
    // A button went down away from the canvas (palette, tool strip,
    // previews): it draws nothing, wherever it is taken while held.
    bool press_outside;
    int current_face;
    QVF_FONT *label_font;
    ALLEGRO_BITMAP *background_bitmap;
    ALLEGRO_BITMAP *tool_bitmap[APP_TOOL_COUNT];
    ALLEGRO_BITMAP *palette_frame_bitmap;
    ALLEGRO_BITMAP *palette_bitmap;
    QVGUI_THEME *box_theme, *button_theme, *listbox_theme;
    QVGUI_DIALOG *about_dialog, *unsaved_dialog, *tags_dialog;
    // The colour editor, made when it is first opened.
    APP_COLOR_EDITOR *color_editor;
    // The last left press on a button's colour swatch (1 left, 2 right, 0
    // elsewhere) and when it was, to tell a double click.
    int swatch_press;
    double swatch_press_time;
    char tag_name[1024];
    char tag_author[1024];
    char tag_comment[1024];
    int unsaved_action;
    char credit_line[256];
    PELLO_AVATAR *avatar;
    // True when start-up ended on purpose before the editor ran (a
    // command-line mode did its work, or the reason was already printed), so
    // main must not report a start-up failure; main then exits with
    // exit_status.
    bool command_line_done;
    int exit_status;
    // A dialog was shown while a mouse button may have been held: the
    // picture takes no press until every button has been released.
    bool buttons_held_from_dialog;
    // The avatar file named on the command line, absolute, for start-up to
    // open; null when none was named. Allocated with al_malloc.
    char *start_file;
    // Start-up work done once the editor's screen is on the window: the
    // offers of unsaved work left by editors that did not close, then the
    // start file. start_ticks counts the ticks waited for the first frames.
    bool start_tasks;
    int start_ticks;
    // What the question on screen was asked for (APP_START_ASKED_...); when
    // it closes without its step done, that offer or file is let go.
    int start_asked;
    // The recovery question, made for each offer, and its two lines.
    QVGUI_DIALOG *recover_dialog;
    char recover_line[2][1024];
    // The avatar is recovered work whose file changed or vanished since:
    // Save asks for the name as Save As does.
    bool save_asks_name;
};
