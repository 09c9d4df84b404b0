#include "support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

std::string test_make_temp_dir(const char *tag)
{
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pld-" + tag + "-XXXXXX";
    std::string buffer = pattern;
    if (!mkdtemp(&buffer[0]))
        return std::string();
    return buffer;
}

bool test_write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string test_read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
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
