// The undo history's costs: one undo snapshot (what the press that starts a
// stroke pays before drawing) and one undo step (load the newest snapshot
// after writing the current picture as a redo snapshot). Each is timed over
// many repetitions and printed in milliseconds, with its ratio to a plain
// PNG save of the same 256 x 58 picture made in the same run. Goal: under
// 5 ms each.
#include "editor/app.h"
#include "editor/avatar.h"
#include "editor/undo.h"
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
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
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
    printf("undo snapshot:                         %.3f ms  (%.2f x baseline)  goal < 5 ms: %s\n", snapshot,
           snapshot / baseline, snapshot < 5 ? "met" : "MISSED");
    printf("undo step:                             %.3f ms  (%.2f x baseline)  goal < 5 ms: %s\n", step,
           step / baseline, step < 5 ? "met" : "MISSED");

    al_destroy_bitmap(picture);
    pello_destroy_avatar(app.avatar);
    undo_remove_history();
    return 0;
}
