// The File menu: New, Open, Save, Save As, Edit Tags and Quit, with the
// unsaved-changes flow that New, Open and Quit go through.
#include "editor/app_state.h"
#include "editor/commands/file_commands.h"
#include "editor/screen/canvas.h"
#include "editor/screen/screen.h"
#include "editor/start/config.h"
#include "editor/start/recent_files.h"
#include "editor/picture/avatar.h"
#include "editor/commands/dialogs.h"
#include "editor/commands/file_dialog.h"
#include "editor/commands/recovery_commands.h"
#include "editor/picture/image_files.h"
#include "editor/picture/recovery.h"
#include "editor/picture/undo.h"
#include "qvf/menu.h"
#include "qvf/qvf.h"
#include "qvgui/player.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

namespace {

APP_STATE *state(void *data)
{
    return static_cast<APP_STATE *>(data);
}

void set_file_path(APP_STATE *app, ALLEGRO_PATH *path)
{
    if (app->file_path)
        al_destroy_path(app->file_path);
    app->file_path = path;
}

}  // namespace

bool ui_ask_about_unsaved(APP_STATE *app, int action, const char *file)
{
    if (!app->modified)
        return false;
    // Without the question the request waits: nothing unsaved is lost.
    app_prepare_dialogs(app);
    if (qvgui_dialog_is_active(app->unsaved_dialog)) {
        qvgui_raise_dialog(app->unsaved_dialog);
        return true;
    }
    app->unsaved_action = action;
    al_free(app->pending_open);
    app->pending_open = nullptr;
    if (file) {
        const size_t size = strlen(file) + 1;
        app->pending_open = static_cast<char *>(al_malloc(size));
        if (app->pending_open)
            memcpy(app->pending_open, file, size);
    }
    app_show_dialog(app->unsaved_dialog, app);
    return true;
}

namespace {

void new_step(APP_STATE *app)
{
    app_unselect(app);
    pello_destroy_avatar(app->avatar);
    app->avatar = pello_create_blank_avatar();
    undo_reset(app);
    redo_reset();
    set_file_path(app, nullptr);
    app->save_asks_name = false;
    app_update_window_title(app);
    qvf_refresh_menus();
}

void open_step(APP_STATE *app)
{
    // At the avatar's file (in its folder), else the folder the editor
    // started in.
    ALLEGRO_PATH *start = app->file_path ? al_clone_path(app->file_path) : app_chooser_start(nullptr, nullptr);
    ALLEGRO_PATH *chosen =
        app_choose_file(start, "Open Avatar File", app_avatar_file_patterns, ALLEGRO_FILECHOOSER_FILE_MUST_EXIST);
    if (start)
        al_destroy_path(start);
    if (!chosen)
        return;
    ui_open_avatar_file(app, al_path_cstr(chosen, ALLEGRO_NATIVE_PATH_SEP));
    al_destroy_path(chosen);
}

// Allegro writes only these image formats with transparency; an avatar
// opened from any other (PCX, BMP, JPEG, ...) is saved as a PNG.
bool keeps_transparency(const ALLEGRO_PATH *path)
{
    const char *extension = al_get_path_extension(path);
    for (const char *kept : {".png", ".pda", ".tga"})
        if (strcasecmp(extension, kept) == 0)
            return true;
    return false;
}

// When `path` names an existing file, asks whether to replace it; true when
// there is nothing to replace or the answer was Yes.
bool may_replace(const ALLEGRO_PATH *path)
{
    const char *file = al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP);
    if (!al_filename_exists(file))
        return true;
    const std::string text = std::string(file) + " already exists. Do you want to replace it?";
    return app_ask_yes_no("Replace the file?", text.c_str());
}

// Asks for a file name and saves there; 1 when the avatar was written.
int save_as(APP_STATE *app)
{
    // An avatar with a name: its file, so the chooser opens in its folder
    // with its name; an untitled one: the folder the editor started in.
    ALLEGRO_PATH *start = app->file_path ? al_clone_path(app->file_path) : app_chooser_start(nullptr, nullptr);
    ALLEGRO_PATH *chosen = app_choose_file(start, "Save Avatar As", "*.png", ALLEGRO_FILECHOOSER_SAVE);
    if (start)
        al_destroy_path(start);
    if (!chosen)
        return 0;
    app->save_asks_name = false;
    // The chooser asked about the name as typed; the name written may be
    // another once the extension is added.
    const std::string typed = al_path_cstr(chosen, ALLEGRO_NATIVE_PATH_SEP);
    al_set_path_extension(chosen, ".png");
    if (typed != al_path_cstr(chosen, ALLEGRO_NATIVE_PATH_SEP) && !may_replace(chosen)) {
        al_destroy_path(chosen);
        return 0;
    }
    set_file_path(app, chosen);
    int saved = ui_menu_proc_file_save(0, app);
    ui_save_config(app);
    return saved;
}

}  // namespace

bool ui_open_avatar_file(APP_STATE *app, const char *path)
{
    ALLEGRO_PATH *file = path ? al_create_path(path) : nullptr;
    if (!file)
        return false;
    set_file_path(app, file);
    app_unselect(app);
    pello_destroy_avatar(app->avatar);
    app->avatar = pello_load_avatar(al_path_cstr(app->file_path, ALLEGRO_NATIVE_PATH_SEP), nullptr);
    undo_reset(app);
    redo_reset();
    app->save_asks_name = false;
    if (app->avatar)
        undo_recovery_note_file(app->file_path);
    app_update_window_title(app);
    qvf_refresh_menus();
    ui_save_config(app);
    if (app->avatar)
        app_recent_add(app, path);
    if (!app->avatar) {
        // Without a word the editor would look dead: no faces, no title.
        const std::string text = std::string("The avatar ") + path + " could not be opened. " +
                                 app_avatar_load_problem(path);
        app_show_error("Open failed", text.c_str());
    }
    return app->avatar != nullptr;
}

void ui_open_recent_file(APP_STATE *app, const char *path)
{
    // Opening changes the list the path may come from.
    const std::string file = path ? path : "";
    if (file.empty() || ui_ask_about_unsaved(app, APP_UNSAVED_OPEN_RECENT, file.c_str()))
        return;
    ui_open_avatar_file(app, file.c_str());
}

int ui_menu_proc_file_new(int, void *data)
{
    APP_STATE *app = state(data);
    if (!ui_ask_about_unsaved(app, APP_UNSAVED_NEW))
        new_step(app);
    return 0;
}

int ui_menu_proc_file_open(int, void *data)
{
    APP_STATE *app = state(data);
    if (!ui_ask_about_unsaved(app, APP_UNSAVED_OPEN))
        open_step(app);
    return 0;
}

int ui_menu_proc_file_save_as(int, void *data)
{
    save_as(state(data));
    return 0;
}

int ui_menu_proc_file_save(int, void *data)
{
    APP_STATE *app = state(data);
    app_unselect(app);
    // An untitled avatar is saved under the name Save As asks for, once; so
    // is recovered work whose file changed or vanished since it was read.
    if (!app->file_path || app->save_asks_name)
        return save_as(app);
    if (!app->avatar)
        return 0;

    // An avatar opened from a format without transparency is saved as a
    // PNG of the same name beside it, and editing carries on with that file;
    // the original stays as it was. A PNG already there is another picture:
    // it is replaced only when the user says so.
    ALLEGRO_PATH *target = al_clone_path(app->file_path);
    if (!target)
        return 0;
    if (!keeps_transparency(target)) {
        al_set_path_extension(target, ".png");
        if (!may_replace(target)) {
            al_destroy_path(target);
            return 0;
        }
    }

    const char *file = al_path_cstr(target, ALLEGRO_NATIVE_PATH_SEP);
    if (!pello_save_avatar_with_preview(app->avatar, file)) {
        app_update_window_title(app);
        std::string text = std::string("The avatar could not be written to ") + file +
                           " (or its .ini and .qva files beside it). Your changes are not saved yet.";
        al_destroy_path(target);
        app_show_error("Save failed", text.c_str());
        return 0;
    }
    const bool renamed = strcmp(file, al_path_cstr(app->file_path, ALLEGRO_NATIVE_PATH_SEP)) != 0;
    set_file_path(app, target);
    if (renamed)
        ui_save_config(app);
    app->modified = 0;
    // The file holds the picture now: nothing is left to recover.
    undo_recovery_forget();
    undo_recovery_note_file(app->file_path);
    app_update_window_title(app);
    app_recent_add(app, al_path_cstr(app->file_path, ALLEGRO_NATIVE_PATH_SEP));
    return 1;
}

int ui_menu_proc_file_edit_tags(int, void *data)
{
    APP_STATE *app = state(data);
    if (!app->avatar)
        return 0;
    if (!app_prepare_dialogs(app))
        return 0;
    // Already on screen: brought forward with the edits typed so far.
    if (qvgui_raise_dialog(app->tags_dialog))
        return 0;
    snprintf(app->tag_name, sizeof app->tag_name, "%s", app->avatar->name);
    snprintf(app->tag_author, sizeof app->tag_author, "%s", app->avatar->author);
    snprintf(app->tag_comment, sizeof app->tag_comment, "%s", app->avatar->comment);
    app_show_dialog(app->tags_dialog, app);
    return 0;
}

int ui_menu_proc_file_exit(int, void *data)
{
    APP_STATE *app = state(data);
    if (!ui_ask_about_unsaved(app, APP_UNSAVED_QUIT))
        qvf_exit();
    return 0;
}

int ui_proc_try_exit(int id, void *data)
{
    return ui_menu_proc_file_exit(id, data);
}

void finish_unsaved(APP_STATE *app)
{
    switch (app->unsaved_action) {
    case APP_UNSAVED_NEW:
        new_step(app);
        break;
    case APP_UNSAVED_OPEN:
        open_step(app);
        break;
    case APP_UNSAVED_RECOVER:
        app_recover_step(app);
        break;
    case APP_UNSAVED_OPEN_START_FILE:
        app_open_start_file_step(app);
        break;
    case APP_UNSAVED_OPEN_RECENT: {
        char *file = app->pending_open;
        app->pending_open = nullptr;
        if (file)
            ui_open_avatar_file(app, file);
        al_free(file);
        break;
    }
    default:
        qvf_exit();
        break;
    }
}
