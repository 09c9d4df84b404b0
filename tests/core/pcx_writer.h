// Builds PCX files byte by byte for the decoder tests.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_memfile.h>

#include <stdint.h>
#include <string>
#include <vector>

struct PcxHeaderFields {
    int version = 5;
    int bits = 8;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    int planes = 1;
    int bytes_per_line = 0;
};

inline void pcx_put16(std::string &out, int value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline std::string pcx_header(const PcxHeaderFields &h)
{
    std::string out;
    out.push_back(10);
    out.push_back(static_cast<char>(h.version));
    out.push_back(1);
    out.push_back(static_cast<char>(h.bits));
    pcx_put16(out, h.xmin);
    pcx_put16(out, h.ymin);
    pcx_put16(out, h.xmax);
    pcx_put16(out, h.ymax);
    out.append(4 + 48 + 1, '\0');
    out.push_back(static_cast<char>(h.planes));
    pcx_put16(out, h.bytes_per_line);
    out.append(60, '\0');
    return out;
}

inline PcxHeaderFields pcx_fields(int width, int height, int planes, int bytes_per_line)
{
    PcxHeaderFields h;
    h.xmax = width - 1;
    h.ymax = height - 1;
    h.planes = planes;
    h.bytes_per_line = bytes_per_line;
    return h;
}

// Run-length encodes bytes: runs of equal bytes up to 63, and single bytes of
// 0xC0 and above as runs of one.
inline std::string pcx_encode(const std::vector<uint8_t> &bytes)
{
    std::string out;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t run = 1;
        while (i + run < bytes.size() && run < 63 && bytes[i + run] == bytes[i])
            run++;
        if (run > 1 || bytes[i] >= 0xC0)
            out.push_back(static_cast<char>(0xC0 | run));
        out.push_back(static_cast<char>(bytes[i]));
        i += run;
    }
    return out;
}

// The palette block of an 8-bit file: the marker and 768 colour bytes.
inline std::string pcx_palette(const std::vector<uint8_t> &rgb)
{
    std::string out(1, '\x0C');
    std::string colours(768, '\0');
    for (size_t i = 0; i < rgb.size() && i < 768; i++)
        colours[i] = static_cast<char>(rgb[i]);
    return out + colours;
}

// An open read-only memory file over `bytes` (which must outlive it); an
// empty file when there are no bytes.
inline ALLEGRO_FILE *pcx_memfile(std::string &bytes)
{
    if (bytes.empty())
        return al_fopen("/dev/null", "rb");
    return al_open_memfile(const_cast<char *>(bytes.data()), static_cast<int64_t>(bytes.size()), "r");
}
