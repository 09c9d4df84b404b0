// LZSS through packed file streams against zlib, on the same inputs in one
// run: prints throughput and the time ratios the project aims for (decoding
// at least a third of zlib's inflate speed, encoding no slower than zlib at
// level 6), and for each input whether they were met. Times are the best of
// three runs in CPU time of this thread.
#include <allegro5/allegro.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "core/packfile.h"

namespace {

// Appends words picked from the table by a generator with a fixed seed until the length is
// reached, then cuts to exactly `size`, so every run compresses the same text; the `% 20` must
// stay equal to the table's 20 entries.
std::string make_text(size_t size)
{
    static const char *words[] = {"the ",   "avatar ", "editor ", "draws ",  "four ",   "faces ", "of ",
                                  "pixels ", "with ",  "a ",      "palette ", "and ",   "saves ", "them.\n",
                                  "Pello ",  "Deluxe ", "undo ",  "redo ",    "tool ",  "select "};
    std::mt19937 rng(1);
    std::string s;
    while (s.size() < size)
        s += words[rng() % 20];
    s.resize(size);
    return s;
}

// Rows of a picture after PNG-style filtering: mostly small differences with
// runs and some noise, like the inflated data of an image file.
std::string make_png_like(size_t size)
{
    std::mt19937 rng(2);
    std::string s;
    // Each row is one filter-type byte (0 to 4) followed by 256 data bytes, i.e. 64 pixels of 4
    // bytes.
    const size_t row = 64 * 4 + 1;
    while (s.size() < size) {
        s.push_back(static_cast<char>(rng() % 5));
        for (size_t x = 1; x < row; x++) {
            unsigned r = rng() % 16;
            // Of the 16 outcomes of `r`, 10 give a zero byte, 4 a small difference from -3 to 3
            // (the unsigned arithmetic wraps, so -3 becomes the byte 0xFD) and 2 a random byte.
            s.push_back(static_cast<char>(r < 10 ? 0 : r < 14 ? (rng() % 7) - 3 : rng()));
        }
    }
    // The last row is cut short unless `size` is a multiple of 257.
    s.resize(size);
    return s;
}

std::string make_random(size_t size)
{
    std::mt19937 rng(3);
    std::string s(size, '\0');
    for (char &c : s)
        c = static_cast<char>(rng());
    return s;
}

// An Allegro file over a string, so both coders work from memory.
struct StringFile {
    std::string data;
    size_t at = 0;
};

StringFile *string_of(ALLEGRO_FILE *f)
{
    return static_cast<StringFile *>(al_get_file_userdata(f));
}

bool sf_close(ALLEGRO_FILE *) { return true; }
size_t sf_read(ALLEGRO_FILE *f, void *p, size_t n)
{
    StringFile *s = string_of(f);
    // Reads are clamped to the bytes left, so a read at the end returns 0 rather than failing.
    n = std::min(n, s->data.size() - s->at);
    memcpy(p, s->data.data() + s->at, n);
    s->at += n;
    return n;
}
size_t sf_write(ALLEGRO_FILE *f, const void *p, size_t n)
{
    // Writes always append at the end, whatever `at` is; this holds because the packer only writes
    // forward.
    string_of(f)->data.append(static_cast<const char *>(p), n);
    return n;
}
bool sf_flush(ALLEGRO_FILE *) { return true; }
int64_t sf_tell(ALLEGRO_FILE *f) { return static_cast<int64_t>(string_of(f)->at); }
bool sf_seek(ALLEGRO_FILE *f, int64_t offset, int whence)
{
    StringFile *s = string_of(f);
    int64_t base = whence == ALLEGRO_SEEK_SET ? 0 : whence == ALLEGRO_SEEK_CUR ? static_cast<int64_t>(s->at)
                                                                             : static_cast<int64_t>(s->data.size());
    // A seek before the start clamps to 0.
    s->at = static_cast<size_t>(std::max<int64_t>(0, base + offset));
    return true;
}
bool sf_eof(ALLEGRO_FILE *f) { return string_of(f)->at >= string_of(f)->data.size(); }
int sf_error(ALLEGRO_FILE *) { return 0; }
const char *sf_errmsg(ALLEGRO_FILE *) { return ""; }
void sf_clearerr(ALLEGRO_FILE *) {}
off_t sf_size(ALLEGRO_FILE *f) { return static_cast<off_t>(string_of(f)->data.size()); }

// The open slot can be null because `al_create_file_handle` builds the handle straight from the
// userdata; the null near the end is the ungetc slot.
const ALLEGRO_FILE_INTERFACE string_interface = {
    nullptr, sf_close, sf_read, sf_write, sf_flush, sf_tell, sf_seek,
    sf_eof,  sf_error, sf_errmsg, sf_clearerr, nullptr, sf_size,
};

std::string lzss_pack(const std::string &data)
{
    StringFile out;
    // Reserves the input plus an eighth plus 64 bytes, so the string is unlikely to grow while the
    // encoder is being timed.
    out.data.reserve(data.size() + data.size() / 8 + 64);
    PACKFILE *f = _pack_fpopen(nullptr, al_create_file_handle(&string_interface, &out), "wp");
    pack_fwrite(data.data(), static_cast<long>(data.size()), f);
    // Closing flushes what the packer still buffers into `out.data`, so it must happen before the
    // result is returned.
    pack_fclose(f);
    return out.data;
}

std::string lzss_unpack(const std::string &packed, size_t expected)
{
    StringFile in;
    in.data = packed;
    PACKFILE *f = _pack_fpopen(nullptr, al_create_file_handle(&string_interface, &in), "rp");
    // One spare byte means a stream that decodes too long gives a longer result and fails the
    // comparison, instead of being cut to the expected size.
    std::string out(expected + 1, '\0');
    // A stream that cannot be opened, or a failed read, leaves an empty result, which then counts
    // as a failed round trip.
    long n = f ? pack_fread(&out[0], static_cast<long>(out.size()), f) : 0;
    pack_fclose(f);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::string zlib_pack(const std::string &data, int level)
{
    // `compressBound` gives the worst-case size; `compress2` lowers `size` to the bytes actually
    // written, and the string is trimmed to that.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef *>(&out[0]), &size, reinterpret_cast<const Bytef *>(data.data()), data.size(),
              level);
    out.resize(size);
    return out;
}

std::string zlib_unpack(const std::string &packed, size_t expected)
{
    uLongf size = expected;
    std::string out(expected, '\0');
    uncompress(reinterpret_cast<Bytef *>(&out[0]), &size, reinterpret_cast<const Bytef *>(packed.data()),
               packed.size());
    out.resize(size);
    return out;
}

// Best of a few runs, in seconds.
template <typename Fn>
double best_time(Fn fn, int runs = 3)
{
    // `bench_best_ms` returns milliseconds; seconds let `mb / t` print directly as MB/s.
    return bench_best_ms(runs, fn) / 1000.0;
}

} // namespace

int main()
{
    if (!al_init()) {
        printf("cannot start Allegro\n");
        return 1;
    }
    const size_t size = 4 * 1024 * 1024;
    struct Input {
        const char *name;
        std::string data;
    };
    const Input inputs[] = {
        {"text", make_text(size)},
        {"png-like", make_png_like(size)},
        {"zeros", std::string(size, '\0')},
        {"random", make_random(size)},
    };

    // `all_ok` (round trips) decides the exit status, while `goals_met` is only reported.
    bool all_ok = true, goals_met = true;
    printf("%-9s %7s | %9s %9s %9s | %9s %9s | %8s %8s\n", "input", "MB", "lzss enc", "zlib1 enc", "zlib6 enc",
           "lzss dec", "zlib dec", "enc/z6", "dec/inf");
    printf("%-9s %7s | %9s %9s %9s | %9s %9s | %8s %8s\n", "", "", "MB/s", "MB/s", "MB/s", "MB/s", "MB/s", "(>=1)",
           "(>=0.33)");
    for (const Input &in : inputs) {
        std::string lz, z1, z6, back;
        double t_lz = best_time([&] { lz = lzss_pack(in.data); });
        double t_z1 = best_time([&] { z1 = zlib_pack(in.data, 1); });
        double t_z6 = best_time([&] { z6 = zlib_pack(in.data, 6); });
        // Decodes the stream from the last encoding run; `back` is then reused for zlib's result.
        double t_lzd = best_time([&] { back = lzss_unpack(lz, in.data.size()); });
        bool ok = back == in.data;
        // Inflates the level-6 stream, so dec/inf compares LZSS decoding against inflating `z6`.
        double t_zd = best_time([&] { back = zlib_unpack(z6, in.data.size()); });
        ok = ok && back == in.data;
        all_ok = all_ok && ok;
        const double mb = static_cast<double>(in.data.size()) / (1024.0 * 1024.0);
        // Ratios are time over time: with zlib-6 encoding in 0.04 s and LZSS in 0.02 s, enc/z6 is
        // 2.00; with inflate in 0.01 s and LZSS decoding in 0.03 s, dec/inf is 0.33, just meeting
        // the goal.
        printf("%-9s %7.1f | %9.1f %9.1f %9.1f | %9.1f %9.1f | %8.2f %8.2f%s\n", in.name, mb, mb / t_lz, mb / t_z1,
               mb / t_z6, mb / t_lzd, mb / t_zd, t_z6 / t_lz, t_zd / t_lzd, ok ? "" : "  ROUND TRIP FAILED");
        printf("%-9s sizes: lzss %zu, zlib1 %zu, zlib6 %zu\n", "", lz.size(), z1.size(), z6.size());
        goals_met &= bench_goal("encoding no slower than zlib at level 6 (enc/z6 >= 1)", t_z6 / t_lz >= 1.0);
        goals_met &= bench_goal("decoding at least a third of inflate's speed (dec/inf >= 0.33)",
                                t_zd / t_lzd >= 0.33);
    }
    printf("all goals %s\n", goals_met ? "met" : "NOT met");
    // Missed speed goals do not change the exit status; only a failed round trip makes it 1.
    return all_ok ? 0 : 1;
}
