// The undo history's costs: one undo snapshot (what the press that starts a
// stroke pays before drawing) and one undo step (load the newest snapshot
// after writing the current picture as a redo snapshot), for the editor's
// own 256 x 58 avatar, a 4096 x 928 one and the largest the loader accepts
// (16384 x 1024, 16 Mpx). The small one is timed over many repetitions and
// printed with its ratio to a plain PNG save of the same picture made in the
// same run; each figure is the best of a few rounds, in CPU time of this
// thread (file writes land in the page cache). For the large ones the first
// step is printed too (it gets its picture's memory from the system, which
// later steps take over from the picture the step before replaced), and the
// reading of a snapshot alone.
// Goals: the 256 x 58 snapshot and step under 5 ms; a 4096 x 928 snapshot
// under 30 ms; the largest under 150 ms; every undo step within twice its
// snapshot.
#include "bench/bench_timing.h"
#include "editor/app.h"
#include "editor/avatar.h"
#include "editor/undo.h"
#include "editor/undo_snapshot.h"
#include "qvf/qvf.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

#include <algorithm>
#include <chrono>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

const int STEPS = 200;
const int ROUNDS = 5;

double now_ms()
{
    return bench_thread_cpu_ms();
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

template <typename Step>
double best_per_step_ms(Step step, int count)
{
    double best = 1e30;
    for (int round = 0; round < ROUNDS; round++) {
        const double start = now_ms();
        for (int i = 0; i < count; i++)
            step(round, i);
        best = std::min(best, (now_ms() - start) / count);
    }
    return best;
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

// Times a snapshot and an undo step of a large avatar; true when both goals
// (snapshot under `goal_ms`, step within twice the snapshot) were met.
bool large_avatar(APP_STATE *app, int width, int height, double goal_ms)
{
    app->avatar = open_large_avatar(width, height);
    if (!app->avatar) {
        printf("%d x %d: the avatar could not be made\n", width, height);
        return false;
    }
    // The first step gets the memory of the picture it reads from the
    // system; later ones reuse that of the picture the step before replaced.
    double snapshot = 1e30, step = 1e30, first_step = 0;
    for (int round = 0; round < 3; round++) {
        undo_states = 0;
        redo_states = 0;
        double start = now_ms();
        undo_store(app);
        snapshot = std::min(snapshot, now_ms() - start);
        start = now_ms();
        const bool undone = undo_restore(app);
        step = std::min(step, now_ms() - start);
        if (round == 0)
            first_step = now_ms() - start;
        if (!undone) {
            printf("%d x %d: the undo step failed\n", width, height);
            return false;
        }
    }
    // Its two halves: reading a snapshot back, and writing one.
    const std::string redo = std::string(undo_history_directory()) + "redo_000.png";
    const double read = bench_best_ms(3, [&] {
        PELLO_AVATAR *avatar = undo_read_snapshot(redo.c_str());
        if (!avatar)
            printf("%d x %d: the snapshot was not read by the snapshot reader\n", width, height);
        undo_destroy_keeping_image(avatar);
    });
    undo_release_spare_image();
    printf("%d x %d avatar: undo snapshot %.1f ms, undo step %.1f ms (%.2f x the snapshot; the first step %.1f "
           "ms), of which reading the snapshot %.1f ms\n",
           width, height, snapshot, step, step / snapshot, first_step, read);
    char goal[96];
    snprintf(goal, sizeof goal, "%d x %d snapshot under %.0f ms", width, height, goal_ms);
    bool met = bench_goal(goal, snapshot < goal_ms);
    snprintf(goal, sizeof goal, "%d x %d step within twice the snapshot", width, height);
    met &= bench_goal(goal, step <= 2 * snapshot);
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
    const double baseline = best_per_step_ms([&](int, int) { al_save_bitmap(plain.c_str(), picture); }, STEPS);

    // A snapshot per step; each round starts the history again, so the same
    // files are replaced as in a long session.
    const double snapshot = best_per_step_ms(
        [&](int, int i) {
            if (i == 0)
                undo_states = 0;
            undo_store(&app);
        },
        STEPS);

    // Undo steps: each round first takes STEPS snapshots (untimed), then
    // undoes all of them.
    double step = 1e30;
    for (int round = 0; round < ROUNDS; round++) {
        undo_states = 0;
        for (int i = 0; i < STEPS; i++)
            undo_store(&app);
        const double start = now_ms();
        int done = 0;
        while (undo_restore(&app))
            done++;
        if (done != STEPS) {
            fprintf(stderr, "undid %d of %d steps\n", done, STEPS);
            return 1;
        }
        step = std::min(step, (now_ms() - start) / STEPS);
    }

    printf("plain PNG save of 256 x 58 (baseline): %.3f ms\n", baseline);
    printf("undo snapshot:                         %.3f ms  (%.2f x baseline)\n", snapshot, snapshot / baseline);
    bool met = bench_goal("256 x 58 snapshot under 5 ms", snapshot < 5);
    printf("undo step:                             %.3f ms  (%.2f x baseline)\n", step, step / baseline);
    met &= bench_goal("256 x 58 step under 5 ms", step < 5);
    met &= bench_goal("256 x 58 step within twice the snapshot", step <= 2 * snapshot);

    al_destroy_bitmap(picture);
    pello_destroy_avatar(app.avatar);
    app.avatar = nullptr;
    met &= large_avatar(&app, 4096, 928, 30);
    met &= large_avatar(&app, 16384, 1024, 150);
    undo_remove_history();
    printf("all goals %s\n", met ? "met" : "NOT met");
    return 0;
}
