// The undo history: numbered avatar snapshots in a directory of this run.
#include "editor/undo.h"

#include "editor/app.h"
#include "editor/avatar.h"
#include "editor/undo_snapshot.h"
#include "qvf/qvf.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

int undo_states = 0;
int redo_states = 0;
char undo_fn[1024];

namespace {

// The history directory of this run; empty until the first snapshot.
std::string history_directory;

// The snapshot file with the given prefix and number, or empty when the
// history directory cannot be made.
std::string snapshot_path(const char *prefix, int number)
{
    const char *dir = undo_history_directory();
    if (!dir)
        return std::string();
    snprintf(undo_fn, sizeof undo_fn, "%s%03d.png", prefix, number);
    return std::string(dir) + undo_fn;
}

// Writes the current avatar as snapshot `*counter` and counts it when the
// snapshot was written.
bool store_snapshot(APP_STATE *app, const char *prefix, int *counter)
{
    if (!app->avatar)
        return false;
    const std::string path = snapshot_path(prefix, *counter);
    if (path.empty() || !undo_write_snapshot(app->avatar, path.c_str()))
        return false;
    (*counter)++;
    return true;
}

// Loads snapshot `number`; null when it does not load.
PELLO_AVATAR *load_snapshot(const char *prefix, int number)
{
    const std::string path = snapshot_path(prefix, number);
    return path.empty() ? nullptr : pello_load_avatar(path.c_str(), nullptr);
}

// Makes the newest snapshot of one direction (`prefix`, `*count` of them)
// the picture. The current picture exists nowhere else, so the step is taken
// only when store_other wrote it as a snapshot of the other direction first.
bool take_newest_snapshot(APP_STATE *app, const char *prefix, int *count, bool (*store_other)(APP_STATE *))
{
    if (*count <= 0)
        return false;
    PELLO_AVATAR *loaded = load_snapshot(prefix, *count - 1);
    if (!loaded)
        return false;
    if (!store_other(app)) {
        pello_destroy_avatar(loaded);
        return false;
    }
    pello_destroy_avatar(app->avatar);
    app->avatar = loaded;
    (*count)--;
    return true;
}

}  // namespace

const char *undo_history_directory(void)
{
    if (!history_directory.empty())
        return history_directory.c_str();
    if (!qvf_temp_path)
        return nullptr;
    std::string pattern = std::string(al_path_cstr(qvf_temp_path, '/'));
    if (!pattern.empty() && pattern.back() != '/')
        pattern += '/';
    pattern += "pld-avatar-editor-undo-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes a new directory that only this user can enter, so no
    // other program or user can read the history or plant files in it.
    if (!mkdtemp(buffer.data()))
        return nullptr;
    history_directory = std::string(buffer.data()) + "/";
    return history_directory.c_str();
}

void undo_remove_history(void)
{
    if (history_directory.empty())
        return;
    if (DIR *dir = opendir(history_directory.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                unlink((history_directory + entry->d_name).c_str());
        }
        closedir(dir);
    }
    rmdir(history_directory.c_str());
    history_directory.clear();
}

bool _undo_store(APP_STATE *app)
{
    if (!store_snapshot(app, "undo_", &undo_states))
        return false;
    app->modified++;
    app_update_window_title(app);
    return true;
}

bool redo_store(APP_STATE *app)
{
    return store_snapshot(app, "redo_", &redo_states);
}

bool undo_store(APP_STATE *app)
{
    const bool stored = _undo_store(app);
    if (!stored && app->avatar) {
        // The change the caller is about to make goes ahead without a step
        // to undo it, but it is still a change: Quit and New must ask.
        app->modified++;
        app_update_window_title(app);
    }
    redo_states = 0;
    return stored;
}

bool undo_available(void)
{
    return undo_states > 0;
}

bool redo_available(void)
{
    return redo_states > 0;
}

void undo_reset(APP_STATE *app)
{
    undo_states = 0;
    app->modified = 0;
}

void redo_reset(void)
{
    redo_states = 0;
}

bool undo_restore(APP_STATE *app)
{
    if (!take_newest_snapshot(app, "undo_", &undo_states, redo_store))
        return false;
    app->modified--;
    app_update_window_title(app);
    return true;
}

bool redo_restore(APP_STATE *app)
{
    if (!take_newest_snapshot(app, "redo_", &redo_states, _undo_store))
        return false;
    app_update_window_title(app);
    return true;
}
