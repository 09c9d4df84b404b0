// Test entry point: brings Allegro and its addons up without a display, so
// tests can work on memory bitmaps. Tests that need a window create it.
#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>
#include <string>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Keep the per-user files of every test inside the build tree.
    const std::string home = PLD_TEST_HOME;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("TMPDIR", (home + "/tmp").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    // Mesa's software renderer draws on the calling thread in test runs, so
    // that a test's drawing takes the same share of the machine whatever its
    // number of cores (the editors the tests start inherit it; the child
    // environment test starts the editor with other settings too).
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("PLD_EDITOR_EXE", PLD_EDITOR_EXE, 0);
    setenv("PLD_TEST_DATA_DIR", PLD_TEST_DATA_DIR, 0);
    if (!al_init() || !al_init_image_addon() || !al_init_font_addon() ||
        !al_init_ttf_addon() || !al_init_primitives_addon()) {
        fprintf(stderr, "cannot start Allegro for the tests\n");
        return 1;
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    const int result = RUN_ALL_TESTS();
    // Leave without Allegro's exit-time teardown: the process is done, and a
    // teardown race in a driver must not turn a passed run into a time-out.
    fflush(stdout);
    fflush(stderr);
    _exit(result);
}
