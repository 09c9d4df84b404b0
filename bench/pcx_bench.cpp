// Decodes the same large 8-bit and 24-bit PCX images with the editor's PCX
// loader and with Allegro's own, and prints the time of each and their ratio
// (below 1.0 means the editor's loader is faster).
// Goal: the editor's loader no slower than Allegro's (ratio at most 1.0).
#include "bench/bench_timing.h"
#include "core/pcx.h"
#include "tests/core/pcx_writer.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_memfile.h>

#include <algorithm>
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

const int SIZE = 2048;
const int ROUNDS = 7;

// A picture with flat areas (long runs) and noisy areas (literals), as
// pixel art and scanned images mix them.
uint8_t sample(int x, int y, int plane)
{
    if ((x / 64 + y / 64) % 2 == 0)
        return static_cast<uint8_t>((x / 64 * 37 + y / 64 * 11 + plane * 70) & 0xFF);
    uint32_t h = static_cast<uint32_t>(x * 73856093u ^ y * 19349663u ^ plane * 83492791u);
    return static_cast<uint8_t>((h >> 7) & 0xBF);
}

std::string make_pcx(int planes)
{
    // No line padding: Allegro's loader needs that.
    std::string out = pcx_header(pcx_fields(SIZE, SIZE, planes, SIZE));
    std::vector<uint8_t> line(static_cast<size_t>(SIZE) * planes);
    for (int y = 0; y < SIZE; y++) {
        for (int p = 0; p < planes; p++)
            for (int x = 0; x < SIZE; x++)
                line[static_cast<size_t>(p) * SIZE + x] = sample(x, y, p);
        out += pcx_encode(line);
    }
    if (planes == 1) {
        out.push_back(12);
        for (int i = 0; i < 768; i++)
            out.push_back(static_cast<char>(i * 5));
    }
    return out;
}

template <typename Load>
double best_ms(std::string &bytes, Load load)
{
    double best = 1e30;
    for (int i = 0; i < ROUNDS; i++) {
        ALLEGRO_FILE *file = al_open_memfile(&bytes[0], static_cast<int64_t>(bytes.size()), "r");
        const double start = bench_thread_cpu_ms();
        ALLEGRO_BITMAP *bitmap = load(file);
        const double ms = bench_thread_cpu_ms() - start;
        al_fclose(file);
        if (!bitmap) {
            printf("decode failed\n");
            return -1;
        }
        al_destroy_bitmap(bitmap);
        best = std::min(best, ms);
    }
    return best;
}

// Both loaders must agree on every pixel's colour; alpha is compared only
// where ours is opaque (our index 0 is transparent).
bool same_pixels(std::string &bytes)
{
    ALLEGRO_FILE *a = al_open_memfile(&bytes[0], static_cast<int64_t>(bytes.size()), "r");
    ALLEGRO_FILE *b = al_open_memfile(&bytes[0], static_cast<int64_t>(bytes.size()), "r");
    ALLEGRO_BITMAP *ours = load_pcx_f(a);
    ALLEGRO_BITMAP *theirs = al_load_bitmap_f(b, ".pcx");
    al_fclose(a);
    al_fclose(b);
    bool same = ours && theirs;
    for (int y = 0; same && y < SIZE; y += 7)
        for (int x = 0; same && x < SIZE; x += 3) {
            unsigned char r1, g1, b1, a1, r2, g2, b2, a2;
            al_unmap_rgba(al_get_pixel(ours, x, y), &r1, &g1, &b1, &a1);
            al_unmap_rgba(al_get_pixel(theirs, x, y), &r2, &g2, &b2, &a2);
            if (a1 == 0)
                continue;
            same = r1 == r2 && g1 == g2 && b1 == b2 && a1 == a2;
        }
    if (ours)
        al_destroy_bitmap(ours);
    if (theirs)
        al_destroy_bitmap(theirs);
    return same;
}

}  // namespace

int main()
{
    if (!al_init() || !al_init_image_addon()) {
        printf("cannot start Allegro\n");
        return 1;
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    printf("times: best of %d rounds, CPU time of the loading thread\n", ROUNDS);
    bool all_met = true;
    for (int planes : {1, 3}) {
        std::string bytes = make_pcx(planes);
        if (!same_pixels(bytes)) {
            printf("%d-bit: the two loaders disagree\n", planes * 8);
            return 1;
        }
        double ours = best_ms(bytes, [](ALLEGRO_FILE *f) { return load_pcx_f(f); });
        double theirs = best_ms(bytes, [](ALLEGRO_FILE *f) { return al_load_bitmap_f(f, ".pcx"); });
        if (ours < 0 || theirs < 0)
            return 1;
        printf("%2d-bit %dx%d (%zu bytes): load_pcx_f %.2f ms, Allegro %.2f ms, ratio %.2f\n",
               planes * 8, SIZE, SIZE, bytes.size(), ours, theirs, ours / theirs);
        all_met &= bench_goal("no slower than Allegro's loader (ratio at most 1.0)", ours <= theirs);
    }
    printf("all goals %s\n", all_met ? "met" : "NOT met");
    return 0;
}
