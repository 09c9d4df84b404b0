/*
 * Serves read-only files from a name-to-bytes map through an Allegro file interface. Opening a
 * name creates an OpenFile that shares that entry's bytes and tracks a read position and an end
 * flag. Reads, seeks, tell, eof and size all work on that per-handle state. Writes always return 0
 * and no error is ever reported. Two helpers outside the interface read a disk file whole and find
 * the data folder next to the running program.
 */
#include "fuzz/support/memory_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Entries are shared pointers, so memory_files_clear or a re-add drops the map's reference while
// any open handle keeps reading the bytes it opened.
std::map<std::string, std::shared_ptr<const std::string>> files;

struct OpenFile {
    std::shared_ptr<const std::string> bytes; // kept alive while open
    size_t at = 0;
    bool at_end = false;
};

OpenFile *open_of(ALLEGRO_FILE *f)
{
    return static_cast<OpenFile *>(al_get_file_userdata(f));
}

void *mf_open(const char *path, const char *mode)
{
    // A null path, or any mode that writes, appends or updates, fails the open, as does a name
    // that was never added.
    if (!path || std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'))
        return nullptr;
    auto found = files.find(path);
    if (found == files.end())
        return nullptr;
    auto *f = new OpenFile;
    f->bytes = found->second;
    return f;
}

bool mf_close(ALLEGRO_FILE *f)
{
    delete open_of(f);
    return true;
}

size_t mf_read(ALLEGRO_FILE *handle, void *out, size_t size)
{
    OpenFile *f = open_of(handle);
    // A seek may leave at beyond the end, so left is clamped to 0 instead of wrapping around.
    const size_t left = f->at < f->bytes->size() ? f->bytes->size() - f->at : 0;
    const size_t n = std::min(size, left);
    if (n)
        std::memcpy(out, f->bytes->data() + f->at, n);
    f->at += n;
    // End is flagged only by a short read: reading exactly up to the last byte leaves eof false
    // until the next read comes up short.
    if (n < size)
        f->at_end = true;
    return n;
}

size_t mf_write(ALLEGRO_FILE *, const void *, size_t)
{
    return 0;
}

bool mf_flush(ALLEGRO_FILE *)
{
    return true;
}

int64_t mf_tell(ALLEGRO_FILE *f)
{
    return static_cast<int64_t>(open_of(f)->at);
}

bool mf_seek(ALLEGRO_FILE *handle, int64_t offset, int whence)
{
    OpenFile *f = open_of(handle);
    int64_t base = 0;
    if (whence == ALLEGRO_SEEK_CUR)
        base = static_cast<int64_t>(f->at);
    else if (whence == ALLEGRO_SEEK_END)
        base = static_cast<int64_t>(f->bytes->size());
    else if (whence != ALLEGRO_SEEK_SET)
        return false;
    // A negative target fails (at 10, ALLEGRO_SEEK_CUR with -11), as does an offset above half of
    // INT64_MAX; a target past the end is accepted and then reads as empty.
    if (offset < -base || offset > INT64_MAX / 2)
        return false;
    f->at = static_cast<size_t>(base + offset);
    f->at_end = false;
    return true;
}

bool mf_eof(ALLEGRO_FILE *f)
{
    return open_of(f)->at_end;
}

int mf_error(ALLEGRO_FILE *)
{
    return 0;
}

const char *mf_errmsg(ALLEGRO_FILE *)
{
    return "";
}

void mf_clearerr(ALLEGRO_FILE *f)
{
    open_of(f)->at_end = false;
}

off_t mf_size(ALLEGRO_FILE *f)
{
    return static_cast<off_t>(open_of(f)->bytes->size());
}

} // namespace

const ALLEGRO_FILE_INTERFACE memory_files_interface = {
    mf_open,  mf_close, mf_read,   mf_write,  mf_flush,    mf_tell, mf_seek,
    mf_eof,   mf_error, mf_errmsg, mf_clearerr, nullptr, mf_size,
};

void memory_files_clear()
{
    files.clear();
}

void memory_files_add(const std::string &name, const std::string &bytes)
{
    files[name] = std::make_shared<const std::string>(bytes);
}

void memory_files_add(const std::string &name, const uint8_t *bytes, size_t size)
{
    memory_files_add(name, std::string(reinterpret_cast<const char *>(bytes), size));
}

std::string memory_files_read_disk(const std::string &path)
{
    std::string out;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        out.append(block, n);
    std::fclose(f);
    return out;
}

std::string memory_files_data_dir()
{
    ALLEGRO_PATH *exe = al_get_standard_path(ALLEGRO_EXENAME_PATH);
    // Without an executable path the relative name data is used instead.
    if (!exe)
        return "data";
    al_set_path_filename(exe, nullptr);
    al_drop_path_tail(exe);
    al_append_path_component(exe, "data");
    std::string dir = al_path_cstr(exe, '/');
    al_destroy_path(exe);
    return dir;
}
