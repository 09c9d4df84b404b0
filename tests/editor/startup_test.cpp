// The editor's entry point: window sizing, a failed start-up and a whole run
// from start to the window's close button.
#include "editor/app_state.h"
#include "editor/start/app.h"
#include "qvf/qvf.h"
#include "support/run_program.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "support/x_servers.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// Calls to al_install_touch_input made by this program's code (the link
// wraps it, see tests/CMakeLists.txt).
static int touch_input_starts = 0;

extern "C" bool __real_al_install_touch_input(void);
extern "C" bool __wrap_al_install_touch_input(void)
{
    touch_input_starts++;
    return __real_al_install_touch_input();
}

namespace {

TEST(WindowScale, LargestIntegerFactorTheMonitorAllows)
{
    struct {
        int w, h, scale;
    } cases[] = {
        {1920, 1080, 2}, // sx 4, sy 2: an 816 x 848 window
        {800, 600, 0},   // factor 1: unchanged
        {1280, 400, 0},  // too low for even one factor: unchanged
        {300, 900, 0},   // sx 0 counts as 1
        {3840, 2160, 5},
        {0, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app_window_scale(c.w, c.h), c.scale) << c.w << " x " << c.h;
}

// The editor reads no touches, so its start never asks Allegro for touch
// input: under X, the attempt itself was seen to crash start-up now and then,
// even where it then fails, as under Xvfb. The start
// runs in a fresh process of its own: it changes the working directory and
// the framework's globals.
TEST(EditorStart, DoesNotStartTouchInput)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            const int started = qvf_initialize("Touch Test", APP_VIRTUAL_WIDTH, APP_VIRTUAL_HEIGHT, 60, nullptr,
                                               nullptr, APP_QVF_FLAGS | QVF_NO_DISPLAY, nullptr);
            fprintf(stderr, "started %d, keyboard %d, mouse %d, touch input started %d times\n", started,
                    (qvf_flags & QVF_USE_KEYBOARD) != 0, (qvf_flags & QVF_USE_MOUSE) != 0, touch_input_starts);
            fflush(stderr);
            _exit(0);
        },
        testing::ExitedWithCode(0), "started 1, keyboard 1, mouse 1, touch input started 0 times");
}

class EditorRun : public testing::Test {
protected:
    std::string home, dir;
    void SetUp() override
    {
        home = test_make_temp_dir("home");
        dir = test_make_temp_dir("work");
        ASSERT_FALSE(home.empty());
        ASSERT_FALSE(dir.empty());
    }
};

// A start-up that fails after the X server was reached (here: a server
// without OpenGL, so no display can be made) says so and exits non-zero. The
// editor finds the missing GLX before it asks Allegro for a window, which on
// such a server reads uninitialised memory.
TEST_F(EditorRun, FailedStartUpExitsNonZero)
{
    TestXvfb server = test_start_xvfb({"-extension", "GLX"});
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    const std::string display = server.display;
    TestRun run = test_run_editor({}, dir, home, 60, {"DISPLAY=" + display});
    test_stop_xvfb(&server);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              "Error: pld-avatar-editor needs OpenGL, but the X server at DISPLAY=" + display + " has no GLX extension\n");
}

// Start, look at the window, press the close button: exit status 0 and the
// window position saved. Unrecognised spellings of the option are ignored.
// The editor starts with an untitled blank avatar.
TEST_F(EditorRun, OpensTheScaledWindowAndClosesCleanly)
{
    TestChild child = test_start_editor({}, dir, home);
    // A 1920 x 1080 screen gives an 816 x 848 drawing area.
    const std::string title = "Untitled - Pello Deluxe Avatar Editor";
    bool found = test_wait_for_window(child.pid, title, 816, 848, 60);
    // The icon is set once the first frame is shown.
    bool has_icon = false;
    for (double until = al_get_time() + 30; found && !has_icon && al_get_time() < until; usleep(20000))
        has_icon = test_window_has_property(child.pid, title, "_NET_WM_ICON");
    // A request that reaches the window while GTK is still setting it up can
    // be dropped, so it is repeated until the program ends, as a user would.
    bool closed = false;
    TestRun run;
    for (int attempt = 0; found && attempt < 10 && !closed; attempt++) {
        test_request_close(child.pid, title);
        closed = test_wait(child, 3, &run);
    }
    if (!closed)
        run = test_finish(child, 0);

    ASSERT_TRUE(found) << "no 816 x 848 window titled \"" << title << "\"";
    EXPECT_TRUE(has_icon) << "the window carries the program's icon";
    EXPECT_TRUE(closed) << "the close button ends the program";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;

    ALLEGRO_CONFIG *cfg =
        al_load_config_file((home + "/.config/va-v/Pello Deluxe Avatar Editor/settings.ini").c_str());
    ASSERT_NE(cfg, nullptr) << "settings.ini is written on exit";
    EXPECT_NE(al_get_config_value(cfg, "QVF", "window_pos_x"), nullptr);
    EXPECT_NE(al_get_config_value(cfg, "QVF", "window_pos_y"), nullptr);
    al_destroy_config(cfg);
}

// Start-up ends at the first interface bitmap that does not load, after the
// menus, themes and font were made, with the single message from main. The
// same data directory with the file in place starts the editor.
TEST_F(EditorRun, MissingCheckerboardEndsStartUp)
{
    for (bool missing : {true, false}) {
        const std::string work = test_make_temp_dir("work"), data = work + "/data";
        ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
        ALLEGRO_FS_ENTRY *source = al_create_fs_entry(test_data_dir().c_str());
        ASSERT_TRUE(al_open_directory(source));
        int linked = 0;
        while (ALLEGRO_FS_ENTRY *entry = al_read_directory(source)) {
            ALLEGRO_PATH *path = al_create_path(al_get_fs_entry_name(entry));
            const std::string name = al_get_path_filename(path);
            if ((name != "drawing_bg.pcx" || !missing) &&
                symlink(al_get_fs_entry_name(entry), (data + "/" + name).c_str()) == 0)
                linked++;
            al_destroy_path(path);
            al_destroy_fs_entry(entry);
        }
        al_close_directory(source);
        al_destroy_fs_entry(source);
        ASSERT_GT(linked, 10);

        TestChild child = test_start_editor({}, work, home);
        if (missing) {
            TestRun run = test_finish(child, 60);
            EXPECT_EQ(run.status, 1) << "a failed start-up exits non-zero";
            EXPECT_EQ(run.output, "Error: could not initialize QVF!\n");
        } else {
            EXPECT_TRUE(test_wait_for_window(child.pid, "Untitled - Pello Deluxe Avatar Editor", 816, 848, 60))
                << "the editor starts from the same data directory with the file in place";
            TestRun run = test_finish(child, 0);
            EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
        }
    }
}

} // namespace
