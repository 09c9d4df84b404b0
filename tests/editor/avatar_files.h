// Helpers for the avatar tests: image files made pixel by pixel.
#pragma once

#include "support/test_support.h"
#include "tests/core/pcx_writer.h"

#include <allegro5/allegro.h>

#include <stdio.h>
#include <string>
#include <vector>

// The colour the test images give column x, row y of face `face`: opaque,
// and different for every face and most pixels.
inline ALLEGRO_COLOR avatar_test_color(int face, int x, int y)
{
    return al_map_rgba(static_cast<unsigned char>(40 + face * 50), static_cast<unsigned char>(x * 3),
                       static_cast<unsigned char>(y * 4), 255);
}

// Saves a PNG of width × height with the given pixels, whatever the name:
// saved under a ".png" name first, then renamed.
inline bool avatar_write_png(const std::string &path, int width, int height, int flags,
                             const std::function<ALLEGRO_COLOR(int x, int y)> &pixel)
{
    const std::string png = path + ".tmp.png";
    return test_write_image(png, width, height, flags, pixel) && rename(png.c_str(), path.c_str()) == 0;
}

// Saves a PNG of width × height whose face-sized quarters carry
// avatar_test_color; columns past 4 × (width / 4) are pure white.
inline bool avatar_write_image(const std::string &path, int width, int height)
{
    const int w = width / 4;
    return avatar_write_png(path, width, height, 0, [w](int x, int y) {
        return x < 4 * w ? avatar_test_color(x / w, x % w, y) : al_map_rgb(255, 255, 255);
    });
}

// A 24-bit PCX of width × height whose pixel (x, y) is (x, y, 7), written
// with one padding byte per plane line: Allegro's own PCX loader cannot read
// such a file, the editor's can.
inline std::string avatar_pcx_bytes(int width, int height)
{
    std::string out = pcx_header(pcx_fields(width, height, 3, width + 1));
    for (int y = 0; y < height; y++) {
        std::vector<uint8_t> line;
        for (int p = 0; p < 3; p++) {
            for (int x = 0; x < width; x++)
                line.push_back(static_cast<uint8_t>(p == 0 ? x : p == 1 ? y : 7));
            line.push_back(0);
        }
        out += pcx_encode(line);
    }
    return out;
}

// Saves a 256 × 58 PNG avatar whose pixels vary in every channel, alpha
// included (fully transparent pixels keep colour values), so a preview made
// from it shows any change in how pixels travel from the avatar to the .qva.
inline bool avatar_write_translucent_image(const std::string &path)
{
    return avatar_write_png(path, 256, 58, ALLEGRO_NO_PREMULTIPLIED_ALPHA, [](int x, int y) {
        const int r = x * 5 + y, g = y * 4 + x / 64, b = x * y;
        const int a = (x * 7 + y * 13) % 5 == 0 ? 0 : x * 7 + y * 13;
        return al_map_rgba(static_cast<unsigned char>(r & 0xFF), static_cast<unsigned char>(g & 0xFF),
                           static_cast<unsigned char>(b & 0xFF), static_cast<unsigned char>(a & 0xFF));
    });
}

// The avatar images, tag files and previews in a directory.
inline std::vector<std::string> avatar_files_in(const std::string &dir)
{
    std::vector<std::string> found;
    for (const std::string &name : test_dir_entries(dir))
        for (const char *ext : {".png", ".ini", ".qva"})
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ext) == 0)
                found.push_back(name);
    return found;
}
