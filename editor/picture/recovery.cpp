// Unsaved work that survives a crash: the current avatar kept in the history
// directory, and the histories of editors no longer running examined at the
// next start.
#include "editor/picture/recovery.h"

#include "editor/picture/avatar.h"
#include "editor/picture/undo.h"
#include "editor/picture/undo_snapshot.h"
#include "qvf/qvf.h"
#include "qvf/record.h"

#include <allegro5/allegro_memfile.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char record_name[] = "recovery";
const char record_temporary[] = ".recovery.tmp";
const char record_magic[] = "pld-avatar-editor recovery 1";
// A record holds three short lines and a path.
const off_t RECORD_MAX_BYTES = 8192;
const size_t PATH_MAX_BYTES = 4096;
// A tag file holds three tags of at most 1023 bytes and their keys.
const off_t TAGS_MAX_BYTES = 64 * 1024;
// The largest picture the snapshot writer makes: every pixel stored, plus a
// filter byte and block heads for each row and chunk heads.
const off_t PICTURE_MAX_BYTES = static_cast<off_t>(QVF_RECORD_MAX_PIXELS) * 4 + 4 * 1024 * 1024;

// ---- this run ----------------------------------------------------------------

ALLEGRO_TIMER *timer = nullptr;
bool pending = false;  // a change not written yet
bool due = false;      // and it is time to write it
int written_number = -1;
int next_number = 0;
// The stamp of the avatar file as this run last read or wrote it; empty
// when unknown or untitled.
std::string file_stamp;

std::string picture_name(int number, const char *extension)
{
    char name[64];
    snprintf(name, sizeof name, "recovery_%d%s", number, extension);
    return name;
}

std::string stamp_of(const struct stat &st)
{
    char text[128];
    snprintf(text, sizeof text, "%llu %llu %lld %lld %ld", static_cast<unsigned long long>(st.st_dev),
             static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
             static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec));
    return text;
}

void stop_timer(void)
{
    if (timer)
        al_stop_timer(timer);
}

// Writes `bytes` as the new file `path` (mode 0600, never through a link);
// false when it cannot be written whole.
bool write_new_file(const std::string &path, const std::string &bytes)
{
    unlink(path.c_str());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            close(fd);
            unlink(path.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0) {
        unlink(path.c_str());
        return false;
    }
    return true;
}

void remove_picture(const std::string &dir, int number)
{
    if (number < 0)
        return;
    unlink((dir + picture_name(number, ".png")).c_str());
    unlink((dir + picture_name(number, ".ini")).c_str());
}

// ---- histories left behind ---------------------------------------------------

struct OFFER {
    std::string name;   // of the history directory, inside the temporary-files directory
    int dir_fd;         // the directory, locked
    double time;        // when its current avatar was written
    std::string file;   // the avatar file it belongs to; empty when untitled
    std::string stamp;  // the file's stamp as its editor last read or wrote it
    PELLO_AVATAR *avatar;
};

std::vector<OFFER> offers;

// What reading a history's file gave.
enum READ_RESULT { READ_OK, READ_MISSING, READ_BAD };

// Opens the file `name` of the history open as `dir_fd` for reading, never
// through a link: a regular file of this user's own, of at most `max` bytes.
// On READ_BAD, *why says what was wrong.
READ_RESULT open_history_file(int dir_fd, const char *name, off_t max, int *fd_out, struct stat *st,
                              std::string *why)
{
    const int fd = openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return READ_MISSING;
        *why = std::string(name) + (errno == ELOOP ? " is a link" : " cannot be opened");
        return READ_BAD;
    }
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || st->st_uid != getuid() || st->st_nlink != 1) {
        close(fd);
        *why = std::string(name) + " is not a file of this user's own";
        return READ_BAD;
    }
    if (st->st_size > max) {
        close(fd);
        *why = std::string(name) + " is too large";
        return READ_BAD;
    }
    *fd_out = fd;
    return READ_OK;
}

READ_RESULT read_history_file(int dir_fd, const char *name, off_t max, std::string *bytes, struct stat *st,
                              std::string *why)
{
    int fd = -1;
    const READ_RESULT result = open_history_file(dir_fd, name, max, &fd, st, why);
    if (result != READ_OK)
        return result;
    bytes->assign(static_cast<size_t>(st->st_size), '\0');
    size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t n = read(fd, &(*bytes)[done], bytes->size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    char extra;
    const bool whole = done == bytes->size() && read(fd, &extra, 1) == 0;
    close(fd);
    if (!whole) {
        *why = std::string(name) + " cannot be read whole";
        return READ_BAD;
    }
    return READ_OK;
}

// Takes one line off the front of `text`; false when there is no newline.
bool take_line(std::string *text, std::string *line)
{
    const size_t end = text->find('\n');
    if (end == std::string::npos)
        return false;
    *line = text->substr(0, end);
    text->erase(0, end + 1);
    return true;
}

struct RECORD {
    int number;
    std::string stamp, file;
};

bool parse_record(std::string text, RECORD *record, std::string *why)
{
    std::string magic, number, stamp;
    if (!take_line(&text, &magic) || magic != record_magic) {
        *why = "the record is not the editor's";
        return false;
    }
    *why = "the record is damaged";
    if (!take_line(&text, &number) || !take_line(&text, &stamp) || number.empty() || number.size() > 9 ||
        stamp.empty() || stamp.size() > 100)
        return false;
    for (char c : number)
        if (c < '0' || c > '9')
            return false;
    if (stamp != "-")
        for (char c : stamp)
            if (!(c == ' ' || (c >= '0' && c <= '9')))
                return false;
    if (text.size() > PATH_MAX_BYTES || text.find('\0') != std::string::npos || (!text.empty() && text[0] != '/'))
        return false;
    record->number = atoi(number.c_str());
    record->stamp = stamp == "-" ? std::string() : stamp;
    record->file = text;
    return true;
}

void copy_tag(char *field, size_t size, const char *value)
{
    snprintf(field, size, "%s", value ? value : "");
}

// The current avatar of a history: picture and tags, read without following
// links; null with *why set when they are damaged.
PELLO_AVATAR *read_current_avatar(int dir_fd, int number, std::string *why)
{
    const std::string picture = picture_name(number, ".png"), tags = picture_name(number, ".ini");
    std::string tag_bytes;
    struct stat st;
    READ_RESULT result = read_history_file(dir_fd, tags.c_str(), TAGS_MAX_BYTES, &tag_bytes, &st, why);
    if (result != READ_OK) {
        if (result == READ_MISSING)
            *why = tags + " is missing";
        return nullptr;
    }
    int fd = -1;
    result = open_history_file(dir_fd, picture.c_str(), PICTURE_MAX_BYTES, &fd, &st, why);
    if (result != READ_OK) {
        if (result == READ_MISSING)
            *why = picture + " is missing";
        return nullptr;
    }
    ALLEGRO_FILE *file = al_fopen_fd(fd, "rb");
    if (!file) {
        close(fd);
        *why = picture + " cannot be read";
        return nullptr;
    }
    ALLEGRO_BITMAP *image = undo_read_snapshot_image_f(file, nullptr);
    al_fclose(file);
    if (!image) {
        *why = picture + " is damaged, cut short or not the editor's";
        return nullptr;
    }
    PELLO_AVATAR *avatar = pello_create_avatar_from_image(image, nullptr);
    if (!avatar) {
        *why = picture + " cannot be made into an avatar";
        return nullptr;
    }
    ALLEGRO_FILE *memory =
        tag_bytes.empty() ? nullptr : al_open_memfile(&tag_bytes[0], static_cast<int64_t>(tag_bytes.size()), "r");
    ALLEGRO_CONFIG *config = memory ? al_load_config_file_f(memory) : nullptr;
    if (memory)
        al_fclose(memory);
    if (!config) {
        pello_destroy_avatar(avatar);
        *why = tags + " is damaged";
        return nullptr;
    }
    copy_tag(avatar->name, sizeof avatar->name, al_get_config_value(config, "Tags", "name"));
    copy_tag(avatar->author, sizeof avatar->author, al_get_config_value(config, "Tags", "author"));
    copy_tag(avatar->comment, sizeof avatar->comment, al_get_config_value(config, "Tags", "comment"));
    al_destroy_config(config);
    return avatar;
}

// Every face transparent and every tag empty.
bool is_blank(const PELLO_AVATAR *avatar)
{
    PELLO_AVATAR *blank = pello_create_blank_avatar();
    const bool same = blank && undo_recovery_same_avatar(avatar, blank);
    pello_destroy_avatar(blank);
    return same;
}

// Nothing to recover: the current avatar is its file's picture, or a blank
// untitled one.
bool nothing_to_recover(const OFFER &offer)
{
    if (offer.file.empty())
        return is_blank(offer.avatar);
    PELLO_AVATAR *on_disk = pello_load_avatar(offer.file.c_str(), nullptr);
    const bool same = on_disk && undo_recovery_same_avatar(offer.avatar, on_disk);
    pello_destroy_avatar(on_disk);
    return same;
}

// Removes the history `name` of the temporary-files directory `parent`,
// open and locked as `dir_fd` (which is closed).
void remove_history(int parent, const char *name, int dir_fd)
{
    undo_empty_history(dir_fd);
    struct stat named, opened;
    if (fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(dir_fd, &opened) == 0 &&
        named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
        unlinkat(parent, name, AT_REMOVEDIR);
    close(dir_fd);
}

bool is_offered(const char *name)
{
    for (const OFFER &offer : offers)
        if (offer.name == name)
            return true;
    return false;
}

// Examines the history `name` inside the temporary-files directory `parent`
// (whose path is `temp`).
void examine_history(int parent, const std::string &temp, const char *name)
{
    struct stat st;
    if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return;
    const int dir_fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir_fd < 0)
        return;
    struct stat opened;
    if (fstat(dir_fd, &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev ||
        opened.st_uid != getuid() || (opened.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
        flock(dir_fd, LOCK_EX | LOCK_NB) != 0) {
        close(dir_fd);
        return;
    }
    std::string why, bytes;
    struct stat record_st;
    const READ_RESULT result = read_history_file(dir_fd, record_name, RECORD_MAX_BYTES, &bytes, &record_st, &why);
    if (result == READ_MISSING) {
        // Killed before it wrote a current avatar, or after a save.
        remove_history(parent, name, dir_fd);
        return;
    }
    RECORD record;
    PELLO_AVATAR *avatar = nullptr;
    if (result == READ_OK && parse_record(bytes, &record, &why))
        avatar = read_current_avatar(dir_fd, record.number, &why);
    if (!avatar) {
        const bool old = time(nullptr) - opened.st_mtim.tv_sec > UNDO_RECOVERY_KEEP_DAYS * 24L * 3600L;
        fprintf(stderr, "pld-avatar-editor: unsaved work in %s%s cannot be recovered: %s; %s\n", temp.c_str(), name,
                why.c_str(), old ? "removed (older than 30 days)" : "left in place");
        if (old)
            remove_history(parent, name, dir_fd);
        else
            close(dir_fd);
        return;
    }
    OFFER offer{name, dir_fd, record_st.st_mtim.tv_sec + record_st.st_mtim.tv_nsec * 1e-9, record.file,
                record.stamp, avatar};
    if (nothing_to_recover(offer)) {
        pello_destroy_avatar(avatar);
        remove_history(parent, name, dir_fd);
        return;
    }
    offers.push_back(offer);
}

void drop_first(bool remove)
{
    if (offers.empty())
        return;
    OFFER offer = offers.front();
    offers.erase(offers.begin());
    pello_destroy_avatar(offer.avatar);
    if (!remove) {
        close(offer.dir_fd);
        return;
    }
    const std::string temp = undo_temp_directory();
    const int parent = temp.empty() ? -1 : open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        close(offer.dir_fd);
        return;
    }
    remove_history(parent, offer.name.c_str(), offer.dir_fd);
    close(parent);
}

// The pixels of a face as RGBA bytes, fully transparent ones as 0.
bool face_pixels(ALLEGRO_BITMAP *face, std::vector<uint32_t> *out)
{
    const int w = al_get_bitmap_width(face), h = al_get_bitmap_height(face);
    ALLEGRO_LOCKED_REGION *region = al_lock_bitmap(face, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    if (!region)
        return false;
    out->resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++) {
        const uint8_t *row = static_cast<const uint8_t *>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch;
        for (int x = 0; x < w; x++) {
            uint32_t v;
            memcpy(&v, row + x * 4, 4);
            (*out)[static_cast<size_t>(y) * w + x] = row[x * 4 + 3] == 0 ? 0 : v;
        }
    }
    al_unlock_bitmap(face);
    return true;
}

}  // namespace

void undo_recovery_changed(void)
{
    pending = true;
    if (!timer && qvf_queue) {
        timer = al_create_timer(UNDO_RECOVERY_DELAY);
        if (timer)
            al_register_event_source(qvf_queue, al_get_timer_event_source(timer));
    }
    // Started at the first change not yet written and not put off by later
    // ones: the work is never more than the delay behind. Stopped, the timer
    // wakes nobody.
    if (timer && !al_get_timer_started(timer))
        al_start_timer(timer);
}

bool undo_recovery_pending(void)
{
    return pending;
}

bool undo_recovery_is_timer_event(const ALLEGRO_EVENT *event)
{
    if (!timer || event->type != ALLEGRO_EVENT_TIMER || event->timer.source != timer)
        return false;
    stop_timer();
    due = pending;
    return true;
}

void undo_recovery_set_due(void)
{
    due = pending;
}

bool undo_recovery_due(void)
{
    return due;
}

bool undo_recovery_write(const PELLO_AVATAR *avatar, const ALLEGRO_PATH *file)
{
    if (!pending)
        return true;
    const char *history = avatar ? undo_history_directory() : nullptr;
    if (!history)
        return false;
    const std::string dir = history;
    const int number = next_number++;
    if (!undo_write_snapshot(avatar, (dir + picture_name(number, ".png")).c_str())) {
        remove_picture(dir, number);
        return false;
    }
    std::string path = file ? al_path_cstr(file, ALLEGRO_NATIVE_PATH_SEP) : "";
    if (!path.empty() && path[0] != '/')
        path.clear();  // only an absolute path names the file at the next start
    const std::string record = std::string(record_magic) + "\n" + std::to_string(number) + "\n" +
                               (file_stamp.empty() ? "-" : file_stamp) + "\n" + path;
    if (!write_new_file(dir + record_temporary, record) ||
        rename((dir + record_temporary).c_str(), (dir + record_name).c_str()) != 0) {
        unlink((dir + record_temporary).c_str());
        remove_picture(dir, number);
        return false;
    }
    remove_picture(dir, written_number);
    written_number = number;
    pending = due = false;
    stop_timer();
    return true;
}

void undo_recovery_forget(void)
{
    pending = due = false;
    stop_timer();
    file_stamp.clear();
    if (const char *history = undo_existing_history_directory()) {
        const std::string dir = history;
        unlink((dir + record_name).c_str());  // first: then no record names a missing picture
        remove_picture(dir, written_number);
    }
    written_number = -1;
    next_number = 0;  // no picture is left to be told apart from
}

void undo_recovery_note_file(const ALLEGRO_PATH *file)
{
    struct stat st;
    file_stamp.clear();
    if (file && stat(al_path_cstr(file, ALLEGRO_NATIVE_PATH_SEP), &st) == 0)
        file_stamp = stamp_of(st);
}

int undo_recovery_find(void)
{
    const std::string temp = undo_temp_directory();
    const int parent = temp.empty() ? -1 : open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return static_cast<int>(offers.size());
    const int list_fd = dup(parent);
    DIR *dir = list_fd >= 0 ? fdopendir(list_fd) : nullptr;
    if (!dir && list_fd >= 0)
        close(list_fd);
    std::vector<std::string> names;
    const char *own = undo_existing_history_directory();
    while (dir) {
        struct dirent *entry = readdir(dir);
        if (!entry)
            break;
        if (undo_is_history_name(entry->d_name) && !(own && temp + entry->d_name + "/" == own) &&
            !is_offered(entry->d_name))
            names.push_back(entry->d_name);
    }
    if (dir)
        closedir(dir);
    for (const std::string &name : names)
        examine_history(parent, temp, name.c_str());
    close(parent);
    std::stable_sort(offers.begin(), offers.end(), [](const OFFER &a, const OFFER &b) { return a.time > b.time; });
    return static_cast<int>(offers.size());
}

int undo_recovery_offers(void)
{
    return static_cast<int>(offers.size());
}

const char *undo_recovery_offer_file(void)
{
    if (offers.empty() || offers.front().file.empty())
        return nullptr;
    return offers.front().file.c_str();
}

PELLO_AVATAR *undo_recovery_take(bool *file_changed)
{
    if (offers.empty())
        return nullptr;
    OFFER &offer = offers.front();
    PELLO_AVATAR *avatar = offer.avatar;
    offer.avatar = nullptr;
    bool changed = false;
    if (!offer.file.empty()) {
        struct stat st;
        changed = offer.stamp.empty() || stat(offer.file.c_str(), &st) != 0 || stamp_of(st) != offer.stamp;
    }
    if (file_changed)
        *file_changed = changed;
    file_stamp = offer.stamp;
    return avatar;
}

void undo_recovery_discard(void)
{
    drop_first(true);
}

void undo_recovery_keep(void)
{
    drop_first(false);
}

void undo_recovery_keep_all(void)
{
    while (!offers.empty())
        drop_first(false);
}

bool undo_recovery_same_avatar(const PELLO_AVATAR *a, const PELLO_AVATAR *b)
{
    if (!a || !b || strcmp(a->name, b->name) != 0 || strcmp(a->author, b->author) != 0 ||
        strcmp(a->comment, b->comment) != 0)
        return false;
    std::vector<uint32_t> pa, pb;
    for (int i = 0; i < PELLO_AVATAR_FACES; i++) {
        ALLEGRO_BITMAP *fa = pello_avatar_face_bitmap(a, i), *fb = pello_avatar_face_bitmap(b, i);
        if (!fa || !fb) {
            if (fa != fb)
                return false;
            continue;
        }
        if (al_get_bitmap_width(fa) != al_get_bitmap_width(fb) ||
            al_get_bitmap_height(fa) != al_get_bitmap_height(fb) || !face_pixels(fa, &pa) || !face_pixels(fb, &pb) ||
            pa != pb)
            return false;
    }
    return true;
}
