/*
 * Wraps Allegro paths and file streams for small jobs: opening or naming a file beside a path,
 * reading a size from the directory entry, summing bytes and copying in 4096-byte blocks. The
 * functions give 0, null or false on null input or unopenable files.
 */
#include "qvf/file.h"

#include <climits>
#include <cstdint>
#include <cstring>

ALLEGRO_FILE *qvf_open_file(const ALLEGRO_PATH *path, const char *filename, const char *mode)
{
    if (!path || !filename || !mode)
        return nullptr;
    ALLEGRO_PATH *p = al_clone_path(path);
    if (!p)
        return nullptr;
    // The clone's file name is replaced, so only the directory of `path` counts; opening uses the
    // native separator.
    al_set_path_filename(p, filename);
    ALLEGRO_FILE *file = al_fopen(al_path_cstr(p, ALLEGRO_NATIVE_PATH_SEP), mode);
    al_destroy_path(p);
    return file;
}

char *qvf_get_filename(const ALLEGRO_PATH *path, const char *filename, char *buffer, int size)
{
    if (!path || !buffer)
        return nullptr;
    ALLEGRO_PATH *p = al_clone_path(path);
    if (!p)
        return nullptr;
    al_set_path_filename(p, filename);
    const char *name = al_path_cstr(p, '/');
    if (size > 0 && strlen(name) < static_cast<size_t>(size))
        strcpy(buffer, name);
    al_destroy_path(p);
    return buffer;
}

int qvf_file_size(const char *filename)
{
    if (!filename)
        return 0;
    ALLEGRO_FS_ENTRY *entry = al_create_fs_entry(filename);
    if (!entry)
        return 0;
    int size = 0;
    if (al_fs_entry_exists(entry) && !(al_get_fs_entry_mode(entry) & ALLEGRO_FILEMODE_ISDIR)) {
        off_t s = al_get_fs_entry_size(entry);
        // Directories and missing files give 0, and sizes past INT_MAX are capped at it.
        size = s > INT_MAX ? INT_MAX : static_cast<int>(s);
    }
    al_destroy_fs_entry(entry);
    return size;
}

int qvf_checksum_file(const char *filename)
{
    if (!filename)
        return 0;
    ALLEGRO_FILE *file = al_fopen(filename, "rb");
    if (!file)
        return 0;
    uint32_t sum = 0;
    unsigned char buffer[4096];
    size_t got;
    // A read error ends the loop like end of file, so the sum then covers only the bytes read
    // before it.
    while ((got = al_fread(file, buffer, sizeof(buffer))) > 0) {
        for (size_t i = 0; i < got; i++)
            sum += buffer[i];
    }
    al_fclose(file);
    return static_cast<int>(sum);
}

bool qvf_copy_file(const char *source, const char *destination)
{
    if (!source || !destination)
        return false;
    ALLEGRO_FILE *in = al_fopen(source, "rb");
    if (!in)
        return false;
    ALLEGRO_FILE *out = al_fopen(destination, "wb");
    if (!out) {
        al_fclose(in);
        return false;
    }
    bool ok = true;
    unsigned char buffer[4096];
    size_t got;
    while ((got = al_fread(in, buffer, sizeof(buffer))) > 0) {
        if (al_fwrite(out, buffer, got) != got) {
            ok = false;
            break;
        }
    }
    // A zero from al_fread does not tell end of file from failure, so the read error is checked
    // after the loop; a failed copy leaves the partial destination in place.
    if (al_ferror(in))
        ok = false;
    al_fclose(in);
    if (!al_fclose(out))
        ok = false;
    return ok;
}
