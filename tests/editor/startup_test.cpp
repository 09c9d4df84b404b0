// The editor's entry point: window sizing, the command line and a whole run
// from start to the window's close button.
#include "editor/app.h"
#include "support/run_program.h"
#include "support/test_support.h"
#include "support/x11_window.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(EditorRun, MakePreviewWithoutAFilePrintsUsage)
{
    TestRun run = test_run_editor({"--make_preview"}, dir, home);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Usage: pld-avatar-editor --make_preview <avatar_file>\n");
}

TEST_F(EditorRun, MakePreviewOfAMissingFileReportsIt)
{
    TestRun run = test_run_editor({"--other", "--make_preview", "missing.png", "ignored"}, dir, home);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Unable to load avatar " + dir + "/missing.png\n")
        << "a relative name is taken from the directory the program started in";
    EXPECT_FALSE(al_filename_exists((dir + "/missing.qva").c_str()));
}

// Start, look at the window, press the close button: exit status 0 and the
// window position saved. Unrecognised spellings of the option are ignored.
// The editor starts with an untitled blank avatar.
TEST_F(EditorRun, OpensTheScaledWindowAndClosesCleanly)
{
    TestChild child = test_start_editor({"--MAKE_PREVIEW", "--make_preview=x"}, dir, home);
    // A 1920 x 1080 screen gives an 816 x 848 drawing area.
    const std::string title = "Untitled - Pello Deluxe Avatar Editor";
    bool found = test_wait_for_window(child.pid, title, 816, 848, 60);
    bool has_icon = found && test_window_has_property(child.pid, title, "_NET_WM_ICON");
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
            EXPECT_EQ(run.status, 0);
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
