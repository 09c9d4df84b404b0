/*
 * Helpers for tests: scratch directories, whole-file reads and writes, images saved from memory
 * bitmaps, directory listings, a monotonic clock and pixel reads. test_make_temp_dir puts its
 * directories under TMPDIR, or /tmp without it, and leaves them in place. TestUserDir makes a
 * directory under /tmp and hands it to another user; its destructor takes the directory back and
 * empties it. The image writer saves and restores Allegro's new-bitmap parameters and target
 * bitmap around its work, so callers keep their own settings.
 */
#include "support/test_support.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <time.h>
#include <unistd.h>
#include <vector>

std::string test_make_temp_dir(const char *tag)
{
    const char *base = getenv("TMPDIR");
    // mkdtemp replaces the trailing six X's in place, so tag "undo" with TMPDIR=/h/tmp gives
    // /h/tmp/pld-undo- followed by six generated characters.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pld-" + tag + "-XXXXXX";
    std::string buffer = pattern;
    if (!mkdtemp(&buffer[0]))
        return std::string();
    return buffer;
}

TestUserDir::TestUserDir(const char *tag, uid_t uid, gid_t gid)
{
    // mkdtemp makes it with mode 0700: given to the user, it stays closed to
    // everyone else.
    std::string buffer = std::string("/tmp/pld-") + tag + "-XXXXXX";
    if (!mkdtemp(&buffer[0]))
        return;
    // A directory that cannot be handed over is removed again and path_ stays empty, which is how
    // path() reports the failure.
    if (chown(buffer.c_str(), uid, gid) != 0) {
        rmdir(buffer.c_str());
        return;
    }
    path_ = buffer;
}

TestUserDir::~TestUserDir()
{
    if (path_.empty())
        return;
    // Taken back first, so the user can no longer add to it or move it
    // while it is emptied; then what lies directly in it (the test's files)
    // is removed, no link followed.
    const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0)
        return;
    // fchown acts on the directory already opened, even if its name was moved meanwhile; the
    // listing starts only once that has worked.
    DIR *d = fchown(fd, geteuid(), getegid()) == 0 ? fdopendir(fd) : nullptr;
    if (!d) {
        close(fd);
        return;
    }
    // Names are gathered first, so the directory is not changed while readdir walks it.
    std::vector<std::string> names;
    while (struct dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
            names.push_back(e->d_name);
    for (const std::string &name : names)
        if (unlinkat(fd, name.c_str(), 0) != 0)
            unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    closedir(d);
    rmdir(path_.c_str());
}

bool test_write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write covers both opening and writing.
    return static_cast<bool>(out);
}

std::string test_read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // On a file that cannot be opened nothing is copied, giving the empty string.
    ss << in.rdbuf();
    return ss.str();
}

bool test_write_image(const std::string &path, int width, int height, int flags,
                      const std::function<ALLEGRO_COLOR(int x, int y)> &pixel)
{
    ALLEGRO_STATE state;
    // Only the two things changed below are saved, and every path reaches al_restore_state.
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_TARGET_BITMAP);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | flags);
    ALLEGRO_BITMAP *image = al_create_bitmap(width, height);
    bool ok = false;
    if (image) {
        al_set_target_bitmap(image);
        if (pixel) {
            // One lock around the loop lets each al_put_pixel write memory without locking on its
            // own.
            al_lock_bitmap(image, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_WRITEONLY);
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++)
                    al_put_pixel(x, y, pixel(x, y));
            al_unlock_bitmap(image);
        } else {
            // Without a pixel function every pixel is set to alpha 0.
            al_clear_to_color(al_map_rgba(0, 0, 0, 0));
        }
        ok = al_save_bitmap(path.c_str(), image);
        al_destroy_bitmap(image);
    }
    al_restore_state(&state);
    return ok;
}

bool test_write_blank_image(const std::string &path, int width, int height)
{
    return test_write_image(path, width, height, 0, nullptr);
}

std::set<std::string> test_dir_entries(const std::string &dir)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

double test_now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Whole seconds plus nanoseconds as a fraction: 2 s and 500000000 ns give 2.5.
    return t.tv_sec + t.tv_nsec / 1e9;
}

TestRGBA test_pixel(ALLEGRO_BITMAP *bitmap, int x, int y)
{
    TestRGBA c;
    al_unmap_rgba(al_get_pixel(bitmap, x, y), &c.r, &c.g, &c.b, &c.a);
    return c;
}

std::string test_data_dir()
{
    return PLD_TEST_DATA_DIR;
}

std::string test_source_dir()
{
    return PLD_TEST_SOURCE_DIR;
}
