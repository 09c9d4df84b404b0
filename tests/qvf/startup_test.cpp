// Start-up with a real window (under a virtual X server), mode changes,
// resizing and the orderly exit. Each test runs in its own process and
// points the per-user directories at a fresh folder.
#include "qvf/qvf.h"
#include "qvf/view.h"
#include "support/test_support.h"

#include <allegro5/allegro_audio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int ticks = 0;
// ticks grows by the value the user data points at, which shows both that the logic ran and which
// pointer it was given.
void logic(void *data) { ticks += *static_cast<int *>(data); }
void render(void *) {}

class Startup : public testing::Test {
protected:
    std::string home;
    std::string settings;
    int one = 1;

    void SetUp() override
    {
        home = test_make_temp_dir("startup");
        ASSERT_FALSE(home.empty());
        // These are set before start() so the framework's per-user directories land inside the
        // fresh folder. settings is the file path the tests expect it to use.
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/share").c_str(), 1);
        settings = home + "/config/va-v/Framework Test/settings.ini";
    }

    // Each test closes its window, so nothing outlives the test.
    void TearDown() override
    {
        if (qvf_display)
            al_destroy_display(qvf_display);
        qvf_display = nullptr;
        if (al_is_audio_installed())
            al_uninstall_audio();
    }

    int start(int flags = QVF_USE_KEYBOARD | QVF_USE_MOUSE | QVF_FORCE_ASPECT)
    {
        // The virtual screen is 408x424 at 60 ticks per second, and &one is passed on to logic as
        // its data.
        return qvf_initialize("Framework Test", 408, 424, 60, logic, render, flags, &one);
    }

    void write_settings(const std::string &text)
    {
        std::string dir = home + "/config/va-v/Framework Test";
        // The settings directory must exist before the file can be written, ahead of start().
        ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
        ASSERT_TRUE(test_write_file(settings, text));
    }

    // Returns the marker "<no file>" or "<absent>" so tests can tell a missing settings file from
    // a missing key.
    std::string setting(const char *section, const char *key)
    {
        ALLEGRO_CONFIG *cfg = al_load_config_file(settings.c_str());
        if (!cfg)
            return "<no file>";
        const char *v = al_get_config_value(cfg, section, key);
        std::string value = v ? v : "<absent>";
        al_destroy_config(cfg);
        return value;
    }
};

TEST_F(Startup, OpensTheWindowAtTheCallersSizeWithoutSettings)
{
    ASSERT_EQ(start(), 1);
    ASSERT_NE(qvf_display, nullptr);
    EXPECT_EQ(al_get_display_width(qvf_display), 408);
    EXPECT_EQ(al_get_display_height(qvf_display), 424);
    EXPECT_EQ(qvf_virtual_display_width, 408);
    EXPECT_EQ(std::string(qvf_config_filename), settings);
    EXPECT_TRUE(al_filename_exists((home + "/config/va-v/Framework Test").c_str()))
        << "the settings directory is created";
    EXPECT_TRUE(al_filename_exists((home + "/share/va-v/Framework Test").c_str()));
    EXPECT_DOUBLE_EQ(al_get_timer_speed(qvf_timer), 1.0 / 60);
    EXPECT_FALSE(al_get_timer_started(qvf_timer)) << "the main loop starts the timer";
    EXPECT_TRUE(qvf_flags & QVF_USE_KEYBOARD);
    EXPECT_TRUE(qvf_flags & QVF_FORCE_ASPECT);
    EXPECT_FALSE(qvf_flags & QVF_USE_JOYSTICK) << "not asked for";
    ASSERT_NE(qvf_default_view, nullptr);
    EXPECT_EQ(qvf_current_view, qvf_default_view);
    // The default view's centre is half the virtual size: 408 / 2 = 204 and 424 / 2 = 212.
    EXPECT_FLOAT_EQ(qvf_default_view->vp_x, 204);
    EXPECT_FLOAT_EQ(qvf_default_view->vp_y, 212);
    EXPECT_EQ(std::string(qvf_package_name), "pld-avatar-editor");
    EXPECT_EQ(std::string(qvf_developer_name), "va-v");
    EXPECT_EQ(al_get_new_bitmap_flags(), ALLEGRO_MIN_LINEAR | ALLEGRO_MAG_LINEAR);
    EXPECT_FLOAT_EQ(qvf_color_white.r, 1);
    EXPECT_FLOAT_EQ(qvf_color_black.a, 1);
    EXPECT_FLOAT_EQ(qvf_color_black.r, 0);
}

TEST_F(Startup, ReadsSizeAndOptionsFromSettings)
{
    write_settings("[QVF]\ndisplay_width=500\ndisplay_height=400\n[Options]\nKey 3=7\nKey 63=-2\nKey 64=9\n");
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(al_get_display_width(qvf_display), 500);
    EXPECT_EQ(al_get_display_height(qvf_display), 400);
    EXPECT_EQ(qvf_virtual_display_width, 408) << "the virtual screen is the caller's";
    EXPECT_EQ(qvf_option[3], 7);
    EXPECT_EQ(qvf_option[63], -2);
    // Option 0 was not in the file, so it keeps 0.
    EXPECT_EQ(qvf_option[0], 0);
    // 500 x 400 with aspect keeping: pillars.
    EXPECT_EQ(qvf_display_height, 400);
    // Keeping the 408:424 aspect in a height of 400 gives a width of 400 * 408 / 424 = 384.9,
    // which is stored as 384, leaving bars at the sides.
    EXPECT_EQ(qvf_display_width, 384);
}

// The sound system is not started until the first sound asks for it
// (whether a sound device then answers depends on the machine).
TEST_F(Startup, SoundStartsWithTheFirstSound)
{
    ASSERT_EQ(start(QVF_USE_KEYBOARD | QVF_USE_MOUSE | QVF_USE_SOUND), 1);
    EXPECT_FALSE(al_is_audio_installed()) << "started before the first sound";
    // The sound flag asked for at start is cleared until qvf_start_sound succeeds, so it follows
    // whether audio actually started.
    EXPECT_FALSE(qvf_flags & QVF_USE_SOUND);
    const bool works = qvf_start_sound();
    EXPECT_EQ(works, al_is_audio_installed());
    EXPECT_EQ(works, (qvf_flags & QVF_USE_SOUND) != 0);
    EXPECT_EQ(qvf_start_sound(), works) << "a second call gives the first answer";
}

TEST_F(Startup, NoSoundUnlessAskedFor)
{
    ASSERT_EQ(start(), 1);
    EXPECT_FALSE(qvf_start_sound());
    EXPECT_FALSE(al_is_audio_installed());
}

TEST_F(Startup, NoDisplayFlagSkipsTheWindow)
{
    ASSERT_EQ(start(QVF_NO_DISPLAY), 1);
    EXPECT_EQ(qvf_display, nullptr);
    EXPECT_EQ(qvf_default_view, nullptr);
    EXPECT_TRUE(qvf_flags & QVF_NO_DISPLAY);
}

TEST_F(Startup, ModeChangeResults)
{
    ASSERT_EQ(start(), 1);
    // A resizable request on a fixed display cannot be honoured.
    EXPECT_EQ(qvf_set_gfx_mode(816, 848, qvf_flags | QVF_RESIZABLE), QVF_GFX_NOT_POSSIBLE);
    EXPECT_EQ(al_get_display_width(qvf_display), 408);

    // Doubling both sides keeps the virtual 408x424 and gives a scale of 2. The new size is
    // written to the configuration, and the view maps the virtual corner x 408 to 816.
    EXPECT_EQ(qvf_set_gfx_mode(816, 848, qvf_flags), QVF_GFX_OK);
    EXPECT_EQ(al_get_display_width(qvf_display), 816);
    EXPECT_EQ(al_get_display_height(qvf_display), 848);
    EXPECT_EQ(qvf_virtual_display_width, 408);
    EXPECT_EQ(qvf_virtual_display_height, 424);
    EXPECT_FLOAT_EQ(qvf_display_scale_x, 2.0f);
    EXPECT_EQ(std::string(al_get_config_value(qvf_config, "QVF", "display_width")), "816");
    EXPECT_EQ(std::string(al_get_config_value(qvf_config, "QVF", "display_height")), "848");
    float x = 408, y = 424;
    al_transform_coordinates(&qvf_current_transform, &x, &y);
    EXPECT_FLOAT_EQ(x, 816) << "the default view follows the new size";
}

TEST_F(Startup, ResizeEventStoresTheNewSize)
{
    // The settings file alone makes the window resizable, although start() does not pass
    // QVF_RESIZABLE.
    write_settings("[QVF]\nforce_resizable=true\n");
    ASSERT_EQ(start(), 1);
    EXPECT_TRUE(qvf_flags & QVF_RESIZABLE);
    ASSERT_TRUE(al_resize_display(qvf_display, 612, 636));
    ALLEGRO_EVENT e;
    memset(&e, 0, sizeof(e));
    e.type = ALLEGRO_EVENT_DISPLAY_RESIZE;
    e.display.source = qvf_display;
    e.display.width = 612;
    e.display.height = 636;
    // Only the event passes the new size to the framework. 612 / 408 gives a display scale of 1.5,
    // and the mouse scale is the inverse, 408 / 612.
    qvf_event_handler(&e);
    EXPECT_EQ(std::string(al_get_config_value(qvf_config, "QVF", "display_width")), "612");
    EXPECT_EQ(std::string(al_get_config_value(qvf_config, "QVF", "display_height")), "636");
    EXPECT_FLOAT_EQ(qvf_display_scale_x, 1.5f);
    EXPECT_FLOAT_EQ(qvf_mouse_scale_x, static_cast<float>(408.0 / 612));
}

TEST_F(Startup, CloseRequestSavesWindowPositionAndQuits)
{
    ASSERT_EQ(start(), 1);
    ALLEGRO_EVENT e;
    memset(&e, 0, sizeof(e));
    // A close event from another display must neither quit nor write a settings file. Only one
    // from qvf_display saves the window position and sets qvf_quit.
    e.type = ALLEGRO_EVENT_DISPLAY_CLOSE;
    e.display.source = nullptr; // some other display: ignored
    qvf_event_handler(&e);
    EXPECT_FALSE(qvf_quit);
    EXPECT_EQ(setting("QVF", "window_pos_x"), "<no file>");

    e.display.source = qvf_display;
    qvf_event_handler(&e);
    EXPECT_TRUE(qvf_quit);
    EXPECT_NE(setting("QVF", "window_pos_x"), "<absent>");
    EXPECT_NE(setting("QVF", "window_pos_y"), "<absent>");
    EXPECT_NE(setting("QVF", "window_pos_x"), "<no file>");
}

TEST_F(Startup, SetOptionWritesTheOptionsSection)
{
    ASSERT_EQ(start(), 1);
    // The value is stored in memory as well as in the configuration, and saving writes it under
    // [Options] as "Key 5".
    qvf_set_option(5, 12);
    EXPECT_EQ(qvf_option[5], 12);
    ASSERT_TRUE(qvf_save_config());
    EXPECT_EQ(setting("Options", "Key 5"), "12");
}

TEST_F(Startup, TimerEventRunsTheLogicWithTheUserData)
{
    ASSERT_EQ(start(), 1);
    ticks = 0;
    // one is changed after start, so ticks becoming 3 shows that logic received the pointer and
    // read it when the event arrived. A timer event also asks for a redraw.
    one = 3;
    ALLEGRO_EVENT e;
    memset(&e, 0, sizeof(e));
    e.type = ALLEGRO_EVENT_TIMER;
    qvf_event_handler(&e);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(qvf_need_redraw);
}

TEST_F(Startup, HaltStopsTheLogicAndResumeRestartsIt)
{
    ASSERT_EQ(start(), 1);
    // The timer is started by hand, because start-up leaves it stopped for the main loop to start.
    al_start_timer(qvf_timer);
    ALLEGRO_EVENT e;
    memset(&e, 0, sizeof(e));
    e.display.source = qvf_display;
    e.type = ALLEGRO_EVENT_DISPLAY_HALT_DRAWING;
    qvf_event_handler(&e);
    EXPECT_EQ(qvf_halted, 1);
    EXPECT_FALSE(al_get_timer_started(qvf_timer));
    EXPECT_TRUE(al_filename_exists(settings.c_str())) << "the configuration is saved on halt";

    e.type = ALLEGRO_EVENT_DISPLAY_RESUME_DRAWING;
    qvf_event_handler(&e);
    EXPECT_EQ(qvf_halted, 0);
    EXPECT_TRUE(al_get_timer_started(qvf_timer));
}

TEST(SetupDirectories, CreatesMissingParents)
{
    std::string base = test_make_temp_dir("dirs");
    ALLEGRO_PATH *path = al_create_path_for_directory((base + "/a/b/c/d").c_str());
    // Every missing level from a to d must be created, not only the last.
    qvf_setup_directories(path);
    al_destroy_path(path);
    EXPECT_TRUE(al_filename_exists((base + "/a/b/c/d").c_str()));
}

} // namespace
