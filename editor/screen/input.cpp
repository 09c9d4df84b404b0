// Turning the framework's input state into editor actions, and the editor's
// event handler in front of the framework's.
#include "editor/screen/input.h"
#include "editor/commands/recovery_commands.h"

#include "editor/app_state.h"
#include "editor/commands/color_dialog.h"
#include "editor/commands/edit_commands.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/help_commands.h"
#include "editor/commands/image_commands.h"
#include "editor/commands/view_commands.h"
#include "editor/screen/canvas.h"
#include "editor/screen/palette.h"
#include "editor/start/config.h"
#include "editor/commands/dialogs.h"
#include "editor/screen/layout.h"
#include "editor/raster/paint.h"
#include "editor/picture/undo.h"
#include "qvf/qvf.h"
#include "qvgui/dialog.h"
#include "qvgui/player.h"

// Face pixels the view moves by for one notch of the mouse wheel.
#define APP_WHEEL_STEP 16

namespace {

enum ShortcutCtrl { WITHOUT_CTRL, WITH_CTRL };
// Most shortcuts do not look at Shift; a few differ by it (Ctrl+S saves,
// Ctrl+Shift+S saves as).
enum ShortcutShift { ANY_SHIFT, WITHOUT_SHIFT, WITH_SHIFT };

struct Shortcut {
    int key;
    ShortcutCtrl ctrl;
    ShortcutShift shift;
    bool needs_avatar;
    bool (*available)(void); // null: always
    int (*command)(int id, void *data);
};

int previous_face(int, void *data)
{
    APP_STATE *app = static_cast<APP_STATE *>(data);
    app->current_face = app->current_face > 0 ? app->current_face - 1 : 3;
    app_unselect(app);
    return 0;
}

int next_face(int, void *data)
{
    APP_STATE *app = static_cast<APP_STATE *>(data);
    app->current_face = app->current_face < 3 ? app->current_face + 1 : 0;
    app_unselect(app);
    return 0;
}

// Ctrl+B, Ctrl+Y and Ctrl+Shift+Z all redo: the first is the editor's own,
// the others those of most programs.
const Shortcut shortcuts[] = {
    {ALLEGRO_KEY_N, WITH_CTRL, ANY_SHIFT, false, nullptr, ui_menu_proc_file_new},
    {ALLEGRO_KEY_O, WITH_CTRL, ANY_SHIFT, false, nullptr, ui_menu_proc_file_open},
    {ALLEGRO_KEY_Q, WITH_CTRL, ANY_SHIFT, false, nullptr, ui_menu_proc_file_exit},
    {ALLEGRO_KEY_S, WITH_CTRL, WITHOUT_SHIFT, true, nullptr, ui_menu_proc_file_save},
    {ALLEGRO_KEY_S, WITH_CTRL, WITH_SHIFT, true, nullptr, ui_menu_proc_file_save_as},
    {ALLEGRO_KEY_A, WITH_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_file_save_as},
    {ALLEGRO_KEY_Z, WITH_CTRL, WITHOUT_SHIFT, true, undo_available, ui_menu_proc_edit_undo},
    {ALLEGRO_KEY_B, WITH_CTRL, ANY_SHIFT, true, redo_available, ui_menu_proc_edit_redo},
    {ALLEGRO_KEY_Y, WITH_CTRL, ANY_SHIFT, true, redo_available, ui_menu_proc_edit_redo},
    {ALLEGRO_KEY_Z, WITH_CTRL, WITH_SHIFT, true, redo_available, ui_menu_proc_edit_redo},
    {ALLEGRO_KEY_X, WITH_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_edit_cut},
    {ALLEGRO_KEY_C, WITH_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_edit_copy},
    {ALLEGRO_KEY_V, WITH_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_edit_paste},
    {ALLEGRO_KEY_DELETE, WITHOUT_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_edit_delete},
    {ALLEGRO_KEY_ESCAPE, WITHOUT_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_edit_deselect},
    {ALLEGRO_KEY_A, WITHOUT_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_image_shift_left},
    {ALLEGRO_KEY_D, WITHOUT_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_image_shift_right},
    {ALLEGRO_KEY_W, WITHOUT_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_image_shift_up},
    {ALLEGRO_KEY_S, WITHOUT_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_image_shift_down},
    {ALLEGRO_KEY_H, WITHOUT_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_image_mirror},
    {ALLEGRO_KEY_V, WITHOUT_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_image_flip},
    {ALLEGRO_KEY_RIGHT, WITH_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_image_turn_cw},
    {ALLEGRO_KEY_LEFT, WITH_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_image_turn_ccw},
    {ALLEGRO_KEY_L, WITH_CTRL, ANY_SHIFT, true, nullptr, ui_menu_proc_image_load},
    {ALLEGRO_KEY_LEFT, WITHOUT_CTRL, ANY_SHIFT, true, nullptr, previous_face},
    {ALLEGRO_KEY_RIGHT, WITHOUT_CTRL, ANY_SHIFT, true, nullptr, next_face},
    {ALLEGRO_KEY_E, WITHOUT_CTRL, ANY_SHIFT, false, nullptr, ui_menu_proc_edit_color},
};

const Shortcut help_shortcut = {ALLEGRO_KEY_F1, WITHOUT_CTRL, ANY_SHIFT, false, nullptr, ui_menu_proc_help_manual};

bool shift_held(void)
{
    return qvf_key[ALLEGRO_KEY_LSHIFT] || qvf_key[ALLEGRO_KEY_RSHIFT];
}

// Each row is tested on its own, after the commands of the rows before it
// have run: a command may change whether there is an avatar.
void run_shortcut(APP_STATE *app, const Shortcut &row)
{
    if (!qvf_key[row.key] || qvf_key[ALLEGRO_KEY_LCTRL] != (row.ctrl == WITH_CTRL))
        return;
    if (row.shift != ANY_SHIFT && shift_held() != (row.shift == WITH_SHIFT))
        return;
    if (row.needs_avatar && !app->avatar)
        return;
    if (row.available && !row.available())
        return; // the key stays set and acts once something is available
    row.command(0, app);
    qvf_key[row.key] = false;
}

} // namespace

void app_handle_shortcuts(APP_STATE *app)
{
    for (const Shortcut &row : shortcuts)
        run_shortcut(app, row);
    // The drawing aids of the View menu, each by its key.
    for (int i = 0; i < app_view_aid_count; i++) {
        const int key = app_view_aids[i].key;
        if (qvf_key[key] && !qvf_key[ALLEGRO_KEY_LCTRL]) {
            app_toggle_view_aid(app, i);
            qvf_key[key] = false;
        }
    }
    // The tool digits, 1 to 9 in this order, so the highest held one wins.
    for (int digit = 1; digit <= APP_TOOL_COUNT; digit++) {
        const int key = ALLEGRO_KEY_0 + digit;
        if (qvf_key[key] && app->avatar) {
            app->current_tool = digit - 1;
            app_unselect(app);
            qvf_key[key] = false;
        }
    }
    run_shortcut(app, help_shortcut);
}

void app_ui_logic(APP_STATE *app)
{
    if (qvgui_get_active_dialogs()) {
        qvgui_logic();
        app->buttons_held_from_dialog = true;
        // Escape belongs to the dialog (it closes it): still held once the
        // dialog is gone, it must not also drop the selection.
        qvf_key[ALLEGRO_KEY_ESCAPE] = false;
        return;
    }
    app->hover_color = app_transparent();
    app_handle_shortcuts(app);
    // A dialog reads the mouse from its own queue, which can be ahead of the
    // framework's button state on a busy machine: the click that closed it
    // may still show as held here. It must not also draw on the picture.
    if (app->buttons_held_from_dialog) {
        for (bool held : qvf_mouse_button)
            if (held)
                return;
        app->buttons_held_from_dialog = false;
    }

    // A press that starts away from the canvas never draws on it. (The
    // framework runs a tick for a press before the pointer moves on, so
    // every press is seen where it was made.)
    bool held = false;
    for (bool down : qvf_mouse_button)
        held = held || down;
    if (!held)
        app->press_outside = false;
    else if (!app_pointer_on_canvas(app))
        app->press_outside = true;

    // A pointer over the bars beside the picture has negative coordinates;
    // it still counts as the first tool or face.
    const int t = app_tool_strip_height(app);
    if (qvf_mouse_y < t) {
        if (qvf_mouse_button[0]) {
            int tool = qvf_mouse_x / APP_TOOL_CELL;
            app->current_tool = tool < 0 ? 0 : tool > APP_TOOL_SELECT ? APP_TOOL_SELECT : tool;
            app_unselect(app);
        }
    } else {
        app_pick_colors(app);
    }

    if (!app->avatar)
        return;
    // A button that picked a colour starts nothing until it is let go.
    if (app->pick_press) {
        if (qvf_mouse_button[0] || qvf_mouse_button[1])
            return;
        app->pick_press = false;
    }
    if (app_pointer_on_canvas(app)) {
        if (app->press_outside)
            return;
        if (app_picking(app))
            app_pick_from_face(app);
        else
            app_canvas_press(app);
        return;
    }
    const int s = app_face_slot_width(app);
    if (s > 0 && qvf_mouse_y > t + 13 + APP_ZOOM * APP_CANVAS_HEIGHT && qvf_mouse_x < 4 * s &&
        qvf_mouse_button[0]) {
        const int face = qvf_mouse_x / s;
        app->current_face = face < 0 ? 0 : face;
        app_unselect(app);
    }
}

// The mouse wheel scrolls a face larger than the canvas: up and down, or
// left and right with Shift held (or with a wheel that turns sideways).
static void scroll_by_wheel(APP_STATE *app, const ALLEGRO_MOUSE_EVENT &mouse)
{
    if (!app->avatar || qvgui_get_active_dialogs() || (mouse.dz == 0 && mouse.dw == 0))
        return;
    const bool shift = qvf_key[ALLEGRO_KEY_LSHIFT] || qvf_key[ALLEGRO_KEY_RSHIFT];
    const int across = shift ? mouse.dz : mouse.dw, down = shift ? 0 : mouse.dz;
    // A notch moves the view by a quarter of the canvas, more or less.
    app_scroll_view(app, -across * APP_WHEEL_STEP, -down * APP_WHEEL_STEP);
}

// A double click with the left button on a button's colour swatch opens the
// colour editor on that colour. The presses are told apart by the times of
// their events, which a busy main loop does not stretch.
static void open_color_on_double_click(APP_STATE *app, const ALLEGRO_MOUSE_EVENT &mouse)
{
    if (mouse.button != 1 || qvgui_get_active_dialogs())
        return;
    const int swatch = app_color_swatch_at(app, qvf_mouse_x, qvf_mouse_y);
    if (app_note_swatch_press(app, swatch, mouse.timestamp))
        app_edit_color(app, swatch);
}

void app_event_handler(ALLEGRO_EVENT *event, void *data)
{
    APP_STATE *app = static_cast<APP_STATE *>(data);
    switch (event->type) {
    case ALLEGRO_EVENT_MOUSE_AXES:
        qvf_event_handler(event);
        scroll_by_wheel(app, event->mouse);
        break;

    case ALLEGRO_EVENT_MOUSE_BUTTON_DOWN:
        qvf_event_handler(event);
        open_color_on_double_click(app, event->mouse);
        break;
    case ALLEGRO_EVENT_DISPLAY_CLOSE:
        // While a dialog is open its own player answers the close button.
        if (!qvgui_get_active_dialogs())
            ui_proc_try_exit(0, app);
        break;
    case ALLEGRO_EVENT_DISPLAY_RESIZE: {
        qvf_event_handler(event);
        if (!qvf_display)
            break;
        app_center_dialogs(app, al_get_display_width(qvf_display), al_get_display_height(qvf_display));
        break;
    }
    default:
        if (app_recovery_event(app, event))
            break;
        // Before the tick's logic, which makes the canvas from what they
        // change (the frame after it is taken as drawn from this state).
        if (event->type == ALLEGRO_EVENT_TIMER && event->timer.source == qvf_timer)
            app_run_start_tasks(app);
        qvf_event_handler(event);
        break;
    }
}
