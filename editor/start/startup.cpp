// Start-up of the editor proper: the credit line, settings, toolkit, menus,
// label font, interface bitmaps, canvases and the first avatar; what the
// first frame does not show (the dialogs and their themes) comes later.
#include "editor/start/startup.h"

#include "editor/app_state.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/menus.h"
#include "editor/screen/input.h"
#include "editor/screen/screen.h"
#include "editor/start/config.h"
#include "editor/start/desktop_recent.h"
#include "editor/commands/dialogs.h"
#include "editor/commands/recovery_commands.h"
#include "editor/screen/layout.h"
#include "editor/raster/paint.h"
#include "editor/picture/undo.h"
#include "qvf/font.h"
#include "qvf/menu.h"
#include "qvf/qvf.h"
#include "qvf/start_trace.h"
#include "qvgui/qvgui.h"

#include <stdio.h>

// The tool strip (one picture per selected tool), the palette frame, the
// palette and the checkerboard tile; the first that does not load ends
// start-up.
static bool load_interface_bitmaps(APP_STATE *app)
{
    char name[64];
    for (int i = 0; i < APP_TOOL_COUNT; i++) {
        snprintf(name, sizeof(name), "data/drawing_tool_%d.pcx", i);
        app->tool_bitmap[i] = al_load_bitmap(name);
        if (!app->tool_bitmap[i])
            return false;
    }
    app->palette_frame_bitmap = al_load_bitmap("data/drawing_palette_gui.pcx");
    if (!app->palette_frame_bitmap)
        return false;
    app->palette_bitmap = al_load_bitmap("data/drawing_palette.pcx");
    if (!app->palette_bitmap)
        return false;
    app->background_bitmap = al_load_bitmap("data/drawing_bg.pcx");
    return app->background_bitmap != nullptr;
}

bool app_start_editor(APP_STATE *app)
{
    qvf_windows_text_to_utf8(APP_CREDIT_LINE, app->credit_line, sizeof app->credit_line);
    ui_load_config(app);
    // History left behind by editors that were killed or crashed: work to
    // offer back once the screen is shown, or nothing to keep.
    app_begin_start_tasks(app);
    qvf_trace_start("settings, old histories");
    if (!qvgui_init())
        return false;
    qvf_trace_start("toolkit");
    if (!app_setup_menus(app))
        return false;
    qvf_trace_start("menus made");
    if (app->menu_bar && qvf_attach_menu(app->menu_bar))
        app_desktop_recent_enable(); // Allegro's GTK thread runs the menu bar

    qvf_trace_start("menu bar attached");
    // The themes and the dialogs are made with the first dialog.
    if (!app_dialog_themes_present())
        return false;

    app->label_font = qvf_generate_font("data/Signpgsc.ttf", 32, QVF_FONT_OUTLINE);
    if (!app->label_font)
        return false;
    app->label_font->scale = 0.5f; // labels at half the generated size
    qvf_trace_start("label font");
    if (!load_interface_bitmaps(app))
        return false;
    qvf_trace_start("interface bitmaps");
    app->canvas = al_create_bitmap(APP_CANVAS_WIDTH, APP_CANVAS_HEIGHT);
    if (!app->canvas)
        return false;
    app->display_canvas = al_create_bitmap(APP_CANVAS_WIDTH, APP_CANVAS_HEIGHT);
    if (!app->display_canvas)
        return false;
    // A new bitmap's pixels are undefined; both start transparent.
    app_clear_picture(app->canvas);
    app_clear_picture(app->display_canvas);

    // Nothing is modified yet, so New makes the blank avatar at once (and
    // forgets the file of the last run: every run begins untitled).
    qvf_trace_start("canvases");
    ui_menu_proc_file_new(0, app);
    app_update_window_title(app);
    // A file named on the command line (or by the desktop) opens as Open
    // would, after the offers of unsaved work and once the screen is shown
    // (its message, should it not load, comes over the editor's screen).
    qvf_set_event_handler(app_event_handler);
    qvf_trace_start("editor started");
    return true;
}
