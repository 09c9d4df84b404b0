// The undo history's costs, for the editor's own 256 x 58 avatar, a 4096 x
// 928 one and the largest the loader accepts (16384 x 1024, 16 Mpx), each
// measured as a user meets it: a round is two strokes (each press writes an
// undo snapshot, then the stroke changes some pixels) and two presses of
// Ctrl+Z through the editor's own handler (the first steps back over the
// stroke just made, the second one further). Every figure is the median of
// the rounds after an untimed warm-up round, in CPU time of this thread (file
// writes land in the page cache); the snapshot and the steps come from the
// same rounds. The small avatar's figures are printed with their ratio to a
// plain PNG save of the same picture, timed the same way. For the large ones
// the warm-up's first step is printed too (it gets its picture's memory from
// the system, which later steps take over from the picture the step before
// replaced), and the reading of a snapshot alone.
// Goals: the 256 x 58 snapshot and steps under 5 ms; a 4096 x 928 snapshot
// under 30 ms; the largest under 150 ms; every undo step within twice the
// snapshot.
#include "bench/bench_timing.h"
#include "editor/app_state.h"
#include "editor/commands/edit_commands.h"
#include "editor/picture/avatar.h"
#include "editor/picture/undo.h"
#include "editor/picture/undo_snapshot.h"
#include "qvf/qvf.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

#include <algorithm>
#include <chrono>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

const int SMALL_ROUNDS = 201;
const int LARGE_ROUNDS = 11;

double now_ms()
{
    return bench_thread_cpu_ms();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Pixel art: flat areas of a few colours, outlines, some transparency.
void paint(PELLO_AVATAR *avatar)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    for (int f = 0; f < PELLO_AVATAR_FACES; f++) {
        al_set_target_bitmap(pello_avatar_face_bitmap(avatar, f));
        for (int y = 0; y < PELLO_AVATAR_FACE_HEIGHT; y++)
            for (int x = 0; x < PELLO_AVATAR_FACE_WIDTH; x++) {
                const int dx = x - 32, dy = y - 29;
                const int r2 = dx * dx + dy * dy;
                if (r2 > 27 * 27)
                    continue;  // transparent corners
                const bool outline = r2 > 25 * 25;
                const int shade = (x / 8 + y / 6 + f) % 4;
                al_put_pixel(x, y, outline ? al_map_rgb(20, 20, 30)
                                           : al_map_rgb(200 - shade * 30, 150 + shade * 20, 90 + f * 30));
            }
    }
    al_restore_state(&state);
}

// A width x height avatar image of pixel art, opened as the user would.
PELLO_AVATAR *open_large_avatar(int width, int height)
{
    ALLEGRO_BITMAP *image = al_create_bitmap(width, height);
    if (!image)
        return nullptr;
    ALLEGRO_LOCKED_REGION *lr = al_lock_bitmap(image, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    const int face = width / PELLO_AVATAR_FACES;
    for (int y = 0; y < height; y++) {
        uint32_t *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr->data) + y * lr->pitch);
        for (int x = 0; x < width; x++) {
            const long dx = x % face - face / 2, dy = y - height / 2;
            const long r2 = dx * dx + dy * dy, radius = std::min(face, height) / 2 - 2;
            const uint32_t shade = static_cast<uint32_t>((x / 8 + y / 6) % 4);
            row[x] = r2 > radius * radius ? 0u : 0xFF000000u | (90u << 16) | ((150u + shade * 20) << 8) |
                                                     (200u - shade * 30);
        }
    }
    al_unlock_bitmap(image);
    const std::string path = std::string(undo_history_directory()) + "large.png";
    const bool saved = al_save_bitmap(path.c_str(), image);
    al_destroy_bitmap(image);
    return saved ? pello_load_avatar(path.c_str(), nullptr) : nullptr;
}

// A stroke: a short line of pixels of the first face in a colour of its own.
void stroke(PELLO_AVATAR *avatar, int number)
{
    ALLEGRO_BITMAP *face = pello_avatar_face_bitmap(avatar, 0);
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(face);
    const int w = al_get_bitmap_width(face), h = al_get_bitmap_height(face);
    for (int i = 0; i < 16; i++)
        al_put_pixel((number * 7 + i) % w, (number * 3 + i) % h, al_map_rgb(number & 255, 255 - (number & 255), 7));
    al_restore_state(&state);
}

struct UNDO_FIGURES {
    double snapshot;    // an undo snapshot (the press that starts a stroke)
    double step;        // Ctrl+Z right after a stroke
    double step_back;   // Ctrl+Z once more
    double first_step;  // the warm-up round's first Ctrl+Z
};

// Runs `rounds` rounds after one untimed warm-up round on the avatar in
// `app`; medians. False when a step failed.
bool time_rounds(APP_STATE *app, int rounds, UNDO_FIGURES *figures)
{
    std::vector<double> snapshots, steps, steps_back;
    undo_states = 0;
    redo_states = 0;
    for (int round = 0; round <= rounds; round++) {
        for (int k = 0; k < 2; k++) {
            const double start = now_ms();
            undo_store(app);
            snapshots.push_back(now_ms() - start);
            stroke(app->avatar, round * 2 + k);
        }
        const int before = undo_states;
        double start = now_ms();
        ui_menu_proc_edit_undo(0, app);
        steps.push_back(now_ms() - start);
        start = now_ms();
        ui_menu_proc_edit_undo(0, app);
        steps_back.push_back(now_ms() - start);
        if (undo_states != before - 2)
            return false;
        if (round == 0) {
            figures->first_step = steps[0];
            snapshots.clear();
            steps.clear();
            steps_back.clear();
        }
    }
    figures->snapshot = median(snapshots);
    figures->step = median(steps);
    figures->step_back = median(steps_back);
    return true;
}

// Prints the figures of a `what` avatar and checks that each step is within
// twice the snapshot.
bool print_steps(const char *what, const UNDO_FIGURES &f)
{
    printf("%s: undo step after a stroke %.3f ms (%.2f x the snapshot), a step further back %.3f ms (%.2f x)\n",
           what, f.step, f.step / f.snapshot, f.step_back, f.step_back / f.snapshot);
    char goal[96];
    snprintf(goal, sizeof goal, "%s steps within twice the snapshot", what);
    return bench_goal(goal, f.step <= 2 * f.snapshot && f.step_back <= 2 * f.snapshot);
}

// Times the snapshots and undo steps of a large avatar; true when its goals
// (snapshot under `goal_ms`, steps within twice the snapshot) were met.
bool large_avatar(APP_STATE *app, int width, int height, double goal_ms)
{
    app->avatar = open_large_avatar(width, height);
    if (!app->avatar) {
        printf("%d x %d: the avatar could not be made\n", width, height);
        return false;
    }
    UNDO_FIGURES f{};
    if (!time_rounds(app, LARGE_ROUNDS, &f)) {
        printf("%d x %d: an undo step failed\n", width, height);
        return false;
    }
    // Reading a snapshot alone (the other half of a step is writing one).
    const std::string redo = std::string(undo_history_directory()) + "redo_000.png";
    std::vector<double> reads;
    for (int i = 0; i <= LARGE_ROUNDS; i++) {
        const double start = now_ms();
        PELLO_AVATAR *avatar = undo_read_snapshot(redo.c_str());
        if (i > 0)
            reads.push_back(now_ms() - start);
        if (!avatar)
            printf("%d x %d: the snapshot was not read by the snapshot reader\n", width, height);
        undo_destroy_keeping_image(avatar);
    }
    undo_release_spare_image();
    char what[32];
    snprintf(what, sizeof what, "%d x %d", width, height);
    printf("%s avatar: undo snapshot %.1f ms, reading a snapshot %.1f ms (%.2f x the snapshot), the first step "
           "%.1f ms\n",
           what, f.snapshot, median(reads), median(reads) / f.snapshot, f.first_step);
    char goal[96];
    snprintf(goal, sizeof goal, "%s snapshot under %.0f ms", what, goal_ms);
    bool met = bench_goal(goal, f.snapshot < goal_ms);
    met &= print_steps(what, f);
    pello_destroy_avatar(app->avatar);
    app->avatar = nullptr;
    return met;
}

}  // namespace

int main()
{
    if (!al_init() || !al_init_image_addon()) {
        fprintf(stderr, "cannot start Allegro\n");
        return 1;
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    qvf_temp_path = al_get_standard_path(ALLEGRO_TEMP_PATH);
    static APP_STATE app;
    app.avatar = pello_create_blank_avatar();
    if (!app.avatar || !undo_history_directory()) {
        fprintf(stderr, "cannot set up the avatar or the history directory\n");
        return 1;
    }
    paint(app.avatar);

    // Baseline: the composed picture saved as a PNG, nothing else.
    ALLEGRO_BITMAP *picture = al_create_bitmap(256, 58);
    al_set_target_bitmap(picture);
    for (int f = 0; f < PELLO_AVATAR_FACES; f++)
        al_draw_bitmap(pello_avatar_face_bitmap(app.avatar, f), f * 64.0f, 0, 0);
    const std::string plain = std::string(undo_history_directory()) + "plain.png";
    std::vector<double> saves;
    for (int i = 0; i <= SMALL_ROUNDS; i++) {
        const double start = now_ms();
        al_save_bitmap(plain.c_str(), picture);
        if (i > 0)
            saves.push_back(now_ms() - start);
    }
    const double baseline = median(saves);

    UNDO_FIGURES f{};
    if (!time_rounds(&app, SMALL_ROUNDS, &f)) {
        fprintf(stderr, "an undo step failed\n");
        return 1;
    }
    printf("plain PNG save of 256 x 58 (baseline): %.3f ms\n", baseline);
    printf("undo snapshot:                         %.3f ms  (%.2f x baseline)\n", f.snapshot, f.snapshot / baseline);
    printf("undo step after a stroke:              %.3f ms  (%.2f x baseline)\n", f.step, f.step / baseline);
    printf("undo step further back:                %.3f ms  (%.2f x baseline)\n", f.step_back,
           f.step_back / baseline);
    bool met = bench_goal("256 x 58 snapshot under 5 ms", f.snapshot < 5);
    met &= bench_goal("256 x 58 steps under 5 ms", f.step < 5 && f.step_back < 5);
    met &= print_steps("256 x 58", f);

    al_destroy_bitmap(picture);
    pello_destroy_avatar(app.avatar);
    app.avatar = nullptr;
    met &= large_avatar(&app, 4096, 928, 30);
    met &= large_avatar(&app, 16384, 1024, 150);
    undo_remove_history();
    printf("all goals %s\n", met ? "met" : "NOT met");
    return 0;
}
