// Dialogs as arrays of elements driven by messages: the element record, the
// message numbers, answer bits and element flags, the dialog builder, and the
// functions that send messages to elements and look things up over a dialog.
#pragma once

#include <allegro5/allegro.h>
#include <stdint.h>

struct QVGUI_THEME;
struct QVGUI_ELEMENT;
struct QVGUI_DIALOG_PLAYER;

// Element procedure and message hook: (message, element, argument) -> answer bits.
typedef int (*QVGUI_ELEMENT_PROC)(int msg, QVGUI_ELEMENT *d, int c);

// Messages.
#define QVGUI_MSG_START 1
#define QVGUI_MSG_END 2
#define QVGUI_MSG_DRAW 3
#define QVGUI_MSG_CLICK 4
#define QVGUI_MSG_DCLICK 5
#define QVGUI_MSG_KEY 6
#define QVGUI_MSG_CHAR 7
#define QVGUI_MSG_KEYDOWN 8
#define QVGUI_MSG_KEYUP 9
#define QVGUI_MSG_KEYREPEAT 10
#define QVGUI_MSG_WANTFOCUS 11
#define QVGUI_MSG_GOTFOCUS 12
#define QVGUI_MSG_LOSTFOCUS 13
#define QVGUI_MSG_GOTMOUSE 14
#define QVGUI_MSG_LOSTMOUSE 15
#define QVGUI_MSG_IDLE 16
#define QVGUI_MSG_RADIO 17
#define QVGUI_MSG_WHEEL 18
#define QVGUI_MSG_HWHEEL 19
#define QVGUI_MSG_MOUSEDOWN 20
#define QVGUI_MSG_MOUSEUP 21
#define QVGUI_MSG_WANTMOUSE 22
#define QVGUI_MSG_MOUSEMOVE 23
#define QVGUI_MSG_TIMER 24
#define QVGUI_MSG_USER 25

// Answer bits.
#define QVGUI_D_O_K 0
#define QVGUI_D_CLOSE 0x1
#define QVGUI_D_REDRAW 0x2
#define QVGUI_D_REDRAWME 0x4
#define QVGUI_D_USED_CHAR 0x10
#define QVGUI_D_REDRAW_ALL 0x20
#define QVGUI_D_DONTWANTMOUSE 0x40
#define QVGUI_D_SKIP_PROC 0x80
#define QVGUI_D_WANTFOCUS 0x100

// Element flags.
#define QVGUI_D_EXIT 0x1
#define QVGUI_D_SELECTED 0x2
#define QVGUI_D_GOTFOCUS 0x4
#define QVGUI_D_GOTMOUSE 0x8
#define QVGUI_D_HIDDEN 0x10
#define QVGUI_D_DISABLED 0x20
#define QVGUI_D_DIRTY 0x40
#define QVGUI_D_INTERNAL 0x80
#define QVGUI_D_TRACKMOUSE 0x100
#define QVGUI_D_SCROLLBAR 0x200
#define QVGUI_D_PRESSED 0x1000
#define QVGUI_D_SETFOCUS 0x2000
// The dialog's default element: Return activates it, unless the focus is
// on an element that closes the dialog (a button with QVGUI_D_EXIT), which
// Return then activates, or on a multi-line entry. Buttons draw a frame on
// the one Return activates.
#define QVGUI_D_DEFAULT 0x4000

// Slots of a dialog grow in steps of this many elements.
#define QVGUI_DIALOG_STEP 128

struct QVGUI_ELEMENT {
    QVGUI_ELEMENT_PROC proc; // null ends the dialog array
    int x, y, w, h;
    QVGUI_THEME *theme;
    int key;
    uint64_t flags;
    int d1, d2;
    void *dp, *dp2, *dp3;
    void *user_data;
    int id;
    QVGUI_ELEMENT_PROC callback; // message hook called before proc
    int aux1;
    int parent;
    int aux2, aux3;
    QVGUI_ELEMENT *root;
    int mouse_x, mouse_y;
    ALLEGRO_DISPLAY *display;
    int ticks;
    // The text entries: bytes the buffer dp points to holds, terminator
    // included (0: not given). Typing never makes the text larger; the
    // single-line entry also takes it from aux1.
    int dp_size;
};

// The dialog builder.
struct QVGUI_DIALOG {
    QVGUI_ELEMENT *elements; // always followed by at least one zero element
    int count;
    int allocated; // a multiple of QVGUI_DIALOG_STEP
};

QVGUI_DIALOG *qvgui_create_dialog(void);
void qvgui_destroy_dialog(QVGUI_DIALOG *dialog);
QVGUI_ELEMENT *qvgui_dialog_add_element(QVGUI_DIALOG *dialog, QVGUI_THEME *theme, QVGUI_ELEMENT_PROC proc,
                                        int x, int y, int w, int h, int key, uint64_t flags, int d1, int d2,
                                        void *dp, void *dp2, void *dp3);
void qvgui_center_dialog(QVGUI_DIALOG *dialog, int w, int h);

// Messages.
int qvgui_object_message(QVGUI_ELEMENT *d, int msg, int c);
int qvgui_dialog_message(QVGUI_ELEMENT *dialog, int msg, int c, QVGUI_DIALOG_PLAYER *player);

// Lookups and placement over an element array.
int qvgui_find_dialog_focus(QVGUI_ELEMENT *dialog);
int qvgui_find_mouse_object(QVGUI_ELEMENT *d, int x, int y);
QVGUI_ELEMENT *qvgui_find_widget_id(QVGUI_ELEMENT *dialog, int id);
int qvgui_index_to_id(QVGUI_ELEMENT *dialog, int index);
int qvgui_id_to_index(QVGUI_ELEMENT *dialog, int id);
bool qvgui_id_is_unique(QVGUI_ELEMENT *dialog, int id);
int get_unique_id(QVGUI_ELEMENT *dialog);
void qvgui_get_dialog_bounding_box(QVGUI_ELEMENT *dialog, int *min_x, int *min_y, int *max_x, int *max_y);
void qvgui_centre_dialog(QVGUI_ELEMENT *dialog, int w, int h);
void qvgui_position_dialog(QVGUI_ELEMENT *dialog, int x, int y);
