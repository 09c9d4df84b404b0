// Cost of one `pld-avatar-editor --make_preview` run: wall time and peak
// memory (maximum resident set) of the whole process, with DISPLAY unset and,
// when there is one, with DISPLAY set. Goal: under 50 ms and 20 MiB. The
// baseline is a bare start of the same program (--version), run here too, so
// the ratio shows what the preview itself adds to loading the program.
// Then the largest avatar the loader accepts (16384 x 1024, 64 MiB of
// pixels, of which the preview's face is 16 MiB), DISPLAY unset. Goal: the
// peak under 48 MiB above the bare start, i.e. the whole picture is never
// held.
//
// Usage: preview_bench [program [runs]]  (default: the built editor, 30 runs)
#include "bench/bench_program.h"
#include "tests/support/exec_args.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Sample {
    double ms;
    double mib;
    int status;
};

// Runs the program once in `dir`, its output thrown away.
Sample run_once(const std::string &exe, const std::vector<std::string> &args, const std::string &dir,
                bool with_display)
{
    std::vector<std::string> env_strings;
    for (char **e = environ; *e; e++) {
        std::string entry = *e;
        if (!with_display && entry.rfind("DISPLAY=", 0) == 0)
            continue;
        env_strings.push_back(entry);
    }
    std::vector<char *> envp = test_c_strings(env_strings);
    std::vector<std::string> arg_strings = test_command_line(exe, args);
    std::vector<char *> argv = test_c_strings(arg_strings);

    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const BENCH_RUN ran = bench_run_program(dir, argv.data(), envp.data(), null_fd);
    if (null_fd >= 0)
        close(null_fd);
    Sample s;
    s.ms = ran.ms;
    s.mib = ran.usage.ru_maxrss / 1024.0;  // KiB on Linux
    s.status = ran.status;
    return s;
}

struct Summary {
    double median_ms, max_ms, max_mib;
    bool all_ok;
};

Summary measure(const std::string &exe, const std::vector<std::string> &args, const std::string &dir,
                bool with_display, int runs)
{
    std::vector<double> times;
    Summary sum{0, 0, 0, true};
    for (int i = 0; i < runs; i++) {
        Sample s = run_once(exe, args, dir, with_display);
        times.push_back(s.ms);
        sum.max_ms = std::max(sum.max_ms, s.ms);
        sum.max_mib = std::max(sum.max_mib, s.mib);
        sum.all_ok = sum.all_ok && s.status == 0;
    }
    std::sort(times.begin(), times.end());
    sum.median_ms = times[times.size() / 2];
    return sum;
}

// A width x height avatar with varied colours and alpha.
bool write_avatar(const std::string &path, int width = 256, int height = 58)
{
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    ALLEGRO_BITMAP *image = al_create_bitmap(width, height);
    if (!image)
        return false;
    ALLEGRO_LOCKED_REGION *region = al_lock_bitmap(image, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    if (!region) {
        al_destroy_bitmap(image);
        return false;
    }
    for (int y = 0; y < height; y++) {
        unsigned char *p = static_cast<unsigned char *>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch;
        for (int x = 0; x < width; x++, p += 4) {
            p[0] = static_cast<unsigned char>(x * 5 + y);
            p[1] = static_cast<unsigned char>(y * 4);
            p[2] = static_cast<unsigned char>((x * y) & 0xFF);
            p[3] = static_cast<unsigned char>((x * 7 + y * 13) & 0xFF);
        }
    }
    al_unlock_bitmap(image);
    bool ok = al_save_bitmap(path.c_str(), image);
    al_destroy_bitmap(image);
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string exe = argc > 1 ? argv[1] : PLD_EDITOR_EXE;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 30;
    if (!al_init() || !al_init_image_addon()) {
        fprintf(stderr, "cannot start Allegro\n");
        return 1;
    }
    char dir_template[] = "/tmp/pld-preview-bench-XXXXXX";
    const char *dir = mkdtemp(dir_template);
    if (!dir || !write_avatar(std::string(dir) + "/face.png")) {
        fprintf(stderr, "cannot write the avatar\n");
        return 1;
    }
    // The program keeps its settings under HOME: keep the bench's apart.
    setenv("HOME", dir, 1);
    setenv("XDG_CONFIG_HOME", dir, 1);

    printf("program: %s, %d runs each\n", exe.c_str(), runs);
    const Summary base = measure(exe, {"--version"}, dir, false, runs);
    printf("%-36s median %6.1f ms  max %6.1f ms  peak %5.1f MiB\n", "baseline: --version", base.median_ms,
           base.max_ms, base.max_mib);
    bool met = true;
    for (bool with_display : {false, true}) {
        if (with_display && !getenv("DISPLAY"))
            continue;
        const Summary s = measure(exe, {"--make_preview", "face.png"}, dir, with_display, runs);
        const bool ok = s.all_ok && s.median_ms < 50.0 && s.max_mib < 20.0;
        met = met && ok;
        printf("%-36s median %6.1f ms  max %6.1f ms  peak %5.1f MiB  (%.2fx baseline time)%s\n",
               with_display ? "--make_preview, DISPLAY set" : "--make_preview, DISPLAY unset", s.median_ms,
               s.max_ms, s.max_mib, s.median_ms / base.median_ms, s.all_ok ? "" : "  FAILED RUNS");
    }
    printf("goal (median < 50 ms, peak < 20 MiB): %s\n", met ? "met" : "NOT met");

    if (!write_avatar(std::string(dir) + "/large.png", 16384, 1024)) {
        fprintf(stderr, "cannot write the large avatar\n");
        return 1;
    }
    const int large_runs = std::max(1, runs / 6);
    const Summary large = measure(exe, {"--make_preview", "large.png"}, dir, false, large_runs);
    const double above = large.max_mib - base.max_mib;
    printf("%-36s median %6.1f ms  max %6.1f ms  peak %5.1f MiB (%.1f MiB above the bare start)%s\n",
           "--make_preview, 16384 x 1024", large.median_ms, large.max_ms, large.max_mib, above,
           large.all_ok ? "" : "  FAILED RUNS");
    printf("goal (16384 x 1024: peak under 48 MiB above the bare start): %s\n",
           large.all_ok && above < 48.0 ? "met" : "NOT met");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
