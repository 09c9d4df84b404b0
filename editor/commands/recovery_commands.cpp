// Offering back unsaved work at start-up, opening the start file after it,
// and writing this run's current avatar into its history.
#include "editor/commands/recovery_commands.h"

#include "editor/app_state.h"
#include "editor/commands/dialogs.h"
#include "editor/commands/file_commands.h"
#include "editor/picture/avatar.h"
#include "editor/picture/recovery.h"
#include "editor/picture/undo.h"
#include "editor/screen/canvas.h"
#include "editor/screen/screen.h"
#include "qvf/menu.h"
#include "qvf/qvf.h"
#include "qvgui/qvgui.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// Ticks before the first question: the first frames are drawn after the
// first ticks, so a question or message comes over the editor's screen.
const int START_WAIT_TICKS = 3;

APP_STATE *state(void *data)
{
    return static_cast<APP_STATE *>(data);
}

void *button_proc(QVGUI_PUSH_BUTTON_CALLBACK proc)
{
    return reinterpret_cast<void *>(proc);
}

const ALLEGRO_FONT *button_font(const APP_STATE *app)
{
    return app->button_theme ? app->button_theme->state[QVGUI_THEME_STATE_NORMAL].font[0] : nullptr;
}

// The last path component of `file`, or "Untitled".
std::string display_name(const char *file)
{
    if (!file)
        return "Untitled";
    const char *slash = strrchr(file, '/');
    return slash ? slash + 1 : file;
}

// `name` cut (before a whole UTF-8 character, with "...") until `line`
// after it fits in `max_width` pixels.
std::string fitted(const ALLEGRO_FONT *font, std::string name, const char *line, int max_width)
{
    std::string text = name + line;
    bool cut = false;
    while (!name.empty() && al_get_text_width(font, text.c_str()) > max_width) {
        size_t n = name.size() - 1;
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            n--;
        name.resize(n);
        cut = true;
        text = name + "..." + line;
    }
    return cut ? name + "..." + line : text;
}

void destroy_recover_dialog(APP_STATE *app)
{
    if (app->recover_dialog && !qvgui_dialog_is_active(app->recover_dialog)) {
        qvgui_destroy_dialog(app->recover_dialog);
        app->recover_dialog = nullptr;
    }
}

void show_offer(APP_STATE *app)
{
    app->start_asked = APP_START_ASKED_RECOVERY;
    if (!app_prepare_dialogs(app))
        return;  // no question: the offer stays for a later start
    destroy_recover_dialog(app);
    if (app->recover_dialog)
        return;
    // Without a window (tests), the window of a 1920 x 1080 monitor.
    const int w = qvf_display ? al_get_display_width(qvf_display) : 2 * APP_VIRTUAL_WIDTH;
    const int h = qvf_display ? al_get_display_height(qvf_display) : 2 * APP_VIRTUAL_HEIGHT;
    app->recover_dialog = app_create_recover_dialog(app, undo_recovery_offer_file(), w - 32);
    if (!app->recover_dialog)
        return;
    qvgui_center_dialog(app->recover_dialog, w, h);
    app_show_dialog(app->recover_dialog, app);
}

void finish_start_tasks(APP_STATE *app)
{
    app->start_tasks = false;
    app->start_asked = APP_START_ASKED_NOTHING;
    destroy_recover_dialog(app);
}

bool same_file(const ALLEGRO_PATH *path, const char *file)
{
    return path && file && strcmp(al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP), file) == 0;
}

}  // namespace

void app_begin_start_tasks(APP_STATE *app)
{
    undo_recovery_find();
    app->start_tasks = true;
    app->start_ticks = 0;
    app->start_asked = APP_START_ASKED_NOTHING;
}

void app_run_start_tasks(APP_STATE *app)
{
    if (!app->start_tasks)
        return;
    if (app->start_ticks < START_WAIT_TICKS) {
        app->start_ticks++;
        return;
    }
    if (qvgui_get_active_dialogs() > 0)
        return;
    if (app->start_asked == APP_START_ASKED_RECOVER_CHOSEN) {
        app->start_asked = APP_START_ASKED_RECOVERY;
        if (!ui_ask_about_unsaved(app, APP_UNSAVED_RECOVER))
            app_recover_step(app);
        return;
    }
    // The last question closed without its step (Escape, or Cancel on the
    // unsaved changes): that offer stays for a later start, that file is not
    // opened.
    if (app->start_asked == APP_START_ASKED_RECOVERY) {
        undo_recovery_keep();
    } else if (app->start_asked == APP_START_ASKED_START_FILE) {
        al_free(app->start_file);
        app->start_file = nullptr;
    }
    app->start_asked = APP_START_ASKED_NOTHING;
    if (undo_recovery_offers() > 0) {
        show_offer(app);
        return;
    }
    if (app->start_file) {
        // The start file's own recovered work is open already.
        if (app->avatar && same_file(app->file_path, app->start_file)) {
            al_free(app->start_file);
            app->start_file = nullptr;
        } else {
            app->start_asked = APP_START_ASKED_START_FILE;
            if (!ui_ask_about_unsaved(app, APP_UNSAVED_OPEN_START_FILE))
                app_open_start_file_step(app);
            if (app->start_file)
                return;
        }
    }
    finish_start_tasks(app);
}

QVGUI_DIALOG *app_create_recover_dialog(APP_STATE *app, const char *file, int max_width)
{
    const ALLEGRO_FONT *font = button_font(app);
    if (!font)
        return nullptr;
    QVGUI_DIALOG *dialog = qvgui_create_dialog();
    if (!dialog)
        return nullptr;
    const std::string first =
        fitted(font, display_name(file), APP_RECOVER_NOT_SAVED, max_width - 16);
    snprintf(app->recover_line[0], sizeof app->recover_line[0], "%s", first.c_str());
    snprintf(app->recover_line[1], sizeof app->recover_line[1], "%s", APP_RECOVER_QUESTION);
    const int lh = al_get_font_line_height(font);
    int tw = al_get_text_width(font, app->recover_line[0]);
    const int second = al_get_text_width(font, app->recover_line[1]);
    if (tw < second)
        tw = second;
    const int b = tw / 2;
    qvgui_dialog_add_element(dialog, app->box_theme, qvgui_box_proc, 0, 0, tw + 16, 2 * lh + 56, 0, 0, 0, 0, nullptr,
                             nullptr, nullptr);
    for (int i = 0; i < 2; i++)
        qvgui_dialog_add_element(dialog, app->button_theme, qvgui_text_proc, 8, 8 + i * lh, tw, lh, 0, 0, 1, 0,
                                 app->recover_line[i], nullptr, nullptr);
    qvgui_dialog_add_element(dialog, app->button_theme, qvgui_push_button_proc, 8, 2 * lh + 16, b, 32, 0,
                             QVGUI_D_EXIT | QVGUI_D_SETFOCUS, 0, 0, const_cast<char *>("Recover"),
                             button_proc(ui_proc_recover), nullptr);
    qvgui_dialog_add_element(dialog, app->button_theme, qvgui_push_button_proc, b + 8, 2 * lh + 16, tw - b, 32, 0,
                             QVGUI_D_EXIT, 0, 0, const_cast<char *>("Discard"), button_proc(ui_proc_recover_discard),
                             nullptr);
    return dialog;
}

int ui_proc_recover(QVGUI_ELEMENT *, void *data)
{
    // Carried out once the question has closed (app_run_start_tasks), so
    // that an unsaved-changes question it may need comes alone.
    state(data)->start_asked = APP_START_ASKED_RECOVER_CHOSEN;
    return 1;
}

int ui_proc_recover_discard(QVGUI_ELEMENT *, void *data)
{
    APP_STATE *app = state(data);
    undo_recovery_discard();
    app->start_asked = APP_START_ASKED_NOTHING;
    return 1;
}

void app_recover_step(APP_STATE *app)
{
    app->start_asked = APP_START_ASKED_NOTHING;
    if (undo_recovery_offers() == 0)
        return;
    app_unselect(app);
    // A new history whose base is the recovered picture.
    undo_reset(app);
    redo_reset();
    bool changed = false;
    PELLO_AVATAR *avatar = undo_recovery_take(&changed);
    if (!avatar) {
        undo_recovery_keep();
        return;
    }
    pello_destroy_avatar(app->avatar);
    app->avatar = avatar;
    if (app->file_path)
        al_destroy_path(app->file_path);
    const char *file = undo_recovery_offer_file();
    app->file_path = file ? al_create_path(file) : nullptr;
    app->save_asks_name = changed;
    app->modified = 1;
    app_update_window_title(app);
    qvf_refresh_menus();
    // This run's history holds the work before the old one goes; should
    // that fail, the old one stays for a later start.
    undo_recovery_changed();
    if (undo_recovery_write(app->avatar, app->file_path))
        undo_recovery_discard();
    else
        undo_recovery_keep();
}

void app_open_start_file_step(APP_STATE *app)
{
    app->start_asked = APP_START_ASKED_NOTHING;
    char *file = app->start_file;
    app->start_file = nullptr;
    if (file)
        ui_open_avatar_file(app, file);
    al_free(file);
}

bool app_recovery_event(APP_STATE *app, const ALLEGRO_EVENT *event)
{
    const bool ours = undo_recovery_is_timer_event(event);
    if (event->type == ALLEGRO_EVENT_DISPLAY_SWITCH_OUT)
        undo_recovery_set_due();
    // A stroke draws on the canvas and puts it on the face when it ends: the
    // work is written after that.
    if (undo_recovery_due() && app->mode == APP_MODE_UI)
        undo_recovery_write(app->avatar, app->file_path);
    return ours;
}
