// The undo history: numbered avatar snapshots in a directory of this run.
#include "editor/picture/undo.h"

#include "editor/app_state.h"
#include "editor/screen/screen.h"
#include "editor/picture/avatar.h"
#include "editor/picture/recovery.h"
#include "editor/picture/undo_snapshot.h"
#include "qvf/qvf.h"

#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    if (path.empty())
        return nullptr;
    // Our own snapshots are read by a reader that knows their layout; any
    // file it does not take is loaded as any avatar is (and refused when
    // damaged).
    PELLO_AVATAR *avatar = undo_read_snapshot(path.c_str());
    return avatar ? avatar : pello_load_avatar(path.c_str(), nullptr);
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
    undo_destroy_keeping_image(app->avatar);
    app->avatar = loaded;
    (*count)--;
    return true;
}

}  // namespace

namespace {

const char history_prefix[] = "pld-avatar-editor-undo-";

// The editor that made a history directory holds an exclusive lock on the
// directory itself for as long as it runs; the system lets it go when the
// editor ends, however it ends. -1 when no directory is held.
int history_lock_fd = -1;

// Takes the lock of a new history directory. Another editor starting at
// the same moment may find it unlocked and empty and remove it before the
// lock is taken: then the directory is gone (no links left) and false.
bool lock_history(const char *dir)
{
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0) {
        close(fd);
        return false;
    }
    history_lock_fd = fd;
    return true;
}

}  // namespace

std::string undo_temp_directory(void)
{
    if (!qvf_temp_path)
        return std::string();
    std::string dir = al_path_cstr(qvf_temp_path, '/');
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

bool undo_is_history_name(const char *name)
{
    const size_t n = sizeof history_prefix - 1;
    if (strncmp(name, history_prefix, n) != 0 || strlen(name) != n + 6)
        return false;
    for (size_t i = n; i < n + 6; i++)
        if (!isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

void undo_empty_history(int dir_fd)
{
    const int list_fd = dup(dir_fd);
    if (DIR *dir = list_fd >= 0 ? fdopendir(list_fd) : nullptr) {
        while (struct dirent *entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                unlinkat(dir_fd, entry->d_name, 0);
        }
        closedir(dir);
    } else if (list_fd >= 0) {
        close(list_fd);
    }
}

const char *undo_existing_history_directory(void)
{
    return history_directory.empty() ? nullptr : history_directory.c_str();
}

const char *undo_history_directory(void)
{
    if (!history_directory.empty())
        return history_directory.c_str();
    const std::string temp = undo_temp_directory();
    if (temp.empty())
        return nullptr;
    // mkdtemp makes a new directory that only this user can enter, so no
    // other program or user can read the history or plant files in it.
    for (int attempt = 0; attempt < 3 && history_directory.empty(); attempt++) {
        std::string pattern = temp + history_prefix + "XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            return nullptr;
        if (lock_history(buffer.data()))
            history_directory = std::string(buffer.data()) + "/";
        else
            rmdir(buffer.data());
    }
    return history_directory.empty() ? nullptr : history_directory.c_str();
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
    undo_recovery_forget();
    undo_release_spare_image();
    if (history_lock_fd >= 0)
        close(history_lock_fd);
    history_lock_fd = -1;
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
    if (app->avatar)
        undo_recovery_changed();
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
    undo_release_spare_image();
    undo_recovery_forget();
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
    undo_recovery_changed();
    app->modified--;
    app_update_window_title(app);
    return true;
}

bool redo_restore(APP_STATE *app)
{
    if (!take_newest_snapshot(app, "redo_", &redo_states, _undo_store))
        return false;
    undo_recovery_changed();
    app_update_window_title(app);
    return true;
}
