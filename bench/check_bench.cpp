// Cost of `pld-avatar-editor --check` over a collection of 1,000 avatars
// (each a 256 x 58 PNG with its tag file and preview, every one different),
// in one run of the program: its wall time, median of a few runs, against a
// baseline measured in the same run: reading the same PNG files, and
// nothing more, with Allegro's image loader in this process. Goal: the
// check of all 1,000 under 20 s. The ratio shows what checking an avatar
// (tags, preview, the comparison of the preview with the Normal face, the
// program's own start) costs beside reading its picture.
//
// Usage: check_bench [program [avatars [runs]]]  (default: the built editor,
// 1000 avatars, 3 runs)
#include "bench/bench_program.h"
#include "bench/bench_timing.h"
#include "editor/picture/preview.h"
#include "tests/support/exec_args.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

extern char **environ;

namespace {

// Avatar `n`: its faces' pixels depend on n, so no two files are alike.
bool write_avatar(const std::string &path, int n)
{
    ALLEGRO_BITMAP *image = al_create_bitmap(256, 58);
    if (!image)
        return false;
    ALLEGRO_LOCKED_REGION *region = al_lock_bitmap(image, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    if (!region) {
        al_destroy_bitmap(image);
        return false;
    }
    for (int y = 0; y < 58; y++) {
        unsigned char *p = static_cast<unsigned char *>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch;
        for (int x = 0; x < 256; x++, p += 4) {
            p[0] = static_cast<unsigned char>(x * 5 + y + n);
            p[1] = static_cast<unsigned char>(y * 4 + n / 7);
            p[2] = static_cast<unsigned char>((x * y + n) & 0xFF);
            p[3] = (x + y + n) % 9 == 0 ? 0 : 255;
        }
    }
    al_unlock_bitmap(image);
    const bool saved = al_save_bitmap(path.c_str(), image);
    al_destroy_bitmap(image);
    return saved;
}

bool write_text(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
}

struct Run {
    double ms = 0;
    int status = -1;
    long output_bytes = -1;
};

// One run of the program in `dir`, without DISPLAY; its output goes to
// `out_file`.
Run run_program(const std::string &exe, const std::vector<std::string> &args, const std::string &dir,
                const std::string &out_file)
{
    std::vector<std::string> env_strings;
    for (char **e = environ; *e; e++)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0)
            env_strings.push_back(*e);
    std::vector<char *> envp = test_c_strings(env_strings);
    std::vector<std::string> arg_strings = test_command_line(exe, args);
    std::vector<char *> argv = test_c_strings(arg_strings);
    const int out_fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Run run;
    const BENCH_RUN ran = bench_run_program(dir, argv.data(), envp.data(), out_fd);
    if (out_fd >= 0)
        close(out_fd);
    run.ms = ran.ms;
    run.status = ran.status;
    struct stat st;
    run.output_bytes = stat(out_file.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string exe = argc > 1 ? argv[1] : PLD_EDITOR_EXE;
    const int count = argc > 2 ? atoi(argv[2]) : 1000;
    const int runs = argc > 3 ? atoi(argv[3]) : 3;
    if (count < 1 || runs < 1) {
        fprintf(stderr, "Usage: check_bench [program [avatars [runs]]]\n");
        return 2;
    }
    unsetenv("DISPLAY");
    if (!app_start_without_display())
        return 1;

    char folder[] = "/tmp/pld-check-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        perror("mkdtemp");
        return 1;
    }
    const std::string dir = folder;
    std::vector<std::string> names;
    for (int i = 0; i < count; i++) {
        const std::string name = "avatar" + std::to_string(i);
        const std::string base = dir + "/" + name;
        if (!write_avatar(base + ".png", i) ||
            !write_text(base + ".ini", "[Tags]\nname=Avatar " + std::to_string(i) + "\nauthor=Bench\ncomment=\n") ||
            !app_make_preview((base + ".png").c_str())) {
            fprintf(stderr, "could not write %s\n", base.c_str());
            return 1;
        }
        names.push_back(name + ".png");
    }

    // Baseline: the PNGs read, nothing else, each picture dropped at once.
    std::vector<double> read_ms, check_ms;
    bool read_ok = true, check_ok = true;
    const std::string out_file = dir + ".out";
    std::vector<std::string> args{"--check"};
    args.insert(args.end(), names.begin(), names.end());
    for (int round = 0; round <= runs; round++) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string &name : names) {
            ALLEGRO_BITMAP *image = al_load_bitmap((dir + "/" + name).c_str());
            read_ok = read_ok && image;
            al_destroy_bitmap(image);
        }
        const double read = bench_ms_since(start);
        const Run run = run_program(exe, args, dir, out_file);
        check_ok = check_ok && run.status == 0 && run.output_bytes == 0;
        if (round > 0) { // the first round warms the page cache
            read_ms.push_back(read);
            check_ms.push_back(run.ms);
        }
    }

    const double check = median(check_ms), read = median(read_ms);
    printf("--check of %d avatars (PNG, tags, preview), one run of the program; medians of %d runs, wall time\n",
           count, runs);
    printf("  --check:               %9.1f ms  (%.2f ms an avatar)%s\n", check, check / count,
           check_ok ? "" : "  [a run failed or reported findings]");
    printf("  reading the PNGs only: %9.1f ms  (%.2f ms an avatar)%s\n", read, read / count,
           read_ok ? "" : "  [a file did not load]");
    printf("  ratio --check / reading: %.2f\n", check / read);
    const bool met = check_ok && check < 20000.0 * count / 1000.0;
    printf("  goal: --check of %d avatars under %.1f s: %s\n", count, 20.0 * count / 1000.0, met ? "met" : "NOT met");

    for (const std::string &name : names)
        for (const char *ext : {".png", ".ini", ".qva"}) {
            std::string file = dir + "/" + name;
            file.replace(file.size() - 4, 4, ext);
            remove(file.c_str());
        }
    remove(out_file.c_str());
    rmdir(dir.c_str());
    return met ? 0 : 1;
}
