// Small helpers shared by the tests.
#pragma once

#include <allegro5/allegro.h>
#include <sys/types.h>
#include <functional>
#include <set>
#include <string>

// A fresh, empty directory under the test home; removed by nothing (the build
// tree's test-home is scratch space).
std::string test_make_temp_dir(const char *tag);

// A fresh, empty directory that the user `uid` (group `gid`) owns, for a test
// whose child process runs as that user: made under /tmp, not the test home,
// so that the user can reach it wherever the build tree lies (a checkout in a
// folder only root may enter, say). Only that user and root may enter it; the
// destructor takes it back and removes it with the files in it.
class TestUserDir {
public:
    TestUserDir(const char *tag, uid_t uid, gid_t gid);
    ~TestUserDir();
    TestUserDir(const TestUserDir &) = delete;
    TestUserDir &operator=(const TestUserDir &) = delete;
    // Empty when the directory could not be made or given to the user.
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// Writes bytes to a file; returns false when it cannot.
bool test_write_file(const std::string &path, const std::string &bytes);

// Reads a whole file; empty when it cannot.
std::string test_read_file(const std::string &path);

// Seconds on a clock that only goes forward, for waiting up to a limit.
double test_now();

// Colour of one pixel as 8-bit RGBA.
struct TestRGBA {
    unsigned char r, g, b, a;
    bool operator==(const TestRGBA &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
TestRGBA test_pixel(ALLEGRO_BITMAP *bitmap, int x, int y);

// Saves an image of width × height (format by the name's extension) made as
// a memory bitmap with the extra new-bitmap `flags`: pixel (x, y) is
// pixel(x, y), or transparent everywhere without a `pixel` function.
bool test_write_image(const std::string &path, int width, int height, int flags,
                      const std::function<ALLEGRO_COLOR(int x, int y)> &pixel);

// Saves a fully transparent image of width × height (format by the name's
// extension); such files stay small however large the image they state.
bool test_write_blank_image(const std::string &path, int width, int height);

// The names in a directory, "." and ".." left out; empty when it cannot be
// read.
std::set<std::string> test_dir_entries(const std::string &dir);

// Directory holding the built run-time data (the build's data/ folder).
std::string test_data_dir();

// The project's source tree.
std::string test_source_dir();
