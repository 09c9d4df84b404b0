// Half-transparent pixels keep their four bytes through everything that
// only moves the picture around: saving and opening, every undo and redo
// step, and copying a selection.
#include "editor/commands/edit_commands.h"
#include "tests/editor/command_fixture.h"

#include "qvf/animation.h"

namespace {

// Pixel (x, y) of face `f`: every alpha from 0 to 255 appears, with colours
// that vary in every channel (fully transparent pixels keep theirs too).
TestRGBA pattern(int f, int x, int y)
{
    return TestRGBA{static_cast<unsigned char>(x * 7 + f * 50), static_cast<unsigned char>(y * 4 + f),
                    static_cast<unsigned char>(x * y), static_cast<unsigned char>(x + y * 64 + f * 3)};
}

class TranslucentPixels : public CommandTest {
protected:
    ALLEGRO_STATE state;

    // The editor's bitmap settings: straight alpha.
    void SetUp() override
    {
        al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
        CommandTest::SetUp();
    }
    void TearDown() override
    {
        CommandTest::TearDown();
        al_restore_state(&state);
    }

    void paint_pattern()
    {
        for (int f = 0; f < PELLO_AVATAR_FACES; f++)
            for (int y = 0; y < 58; y++)
                for (int x = 0; x < 64; x++)
                    put(x, y, color_of(pattern(f, x, y)), f);
    }

    // How many pixels of the avatar differ from the pattern (the first one
    // found in `first`).
    int differing(const PELLO_AVATAR *avatar, std::string *first)
    {
        int n = 0;
        for (int f = 0; f < PELLO_AVATAR_FACES; f++)
            for (int y = 0; y < 58; y++)
                for (int x = 0; x < 64; x++) {
                    const TestRGBA got = test_pixel(pello_avatar_face_bitmap(avatar, f), x, y);
                    const TestRGBA want = pattern(f, x, y);
                    if (got == want)
                        continue;
                    if (n++ == 0)
                        *first = "face " + std::to_string(f) + " (" + std::to_string(x) + ", " +
                                 std::to_string(y) + "): " + std::to_string(got.r) + "," + std::to_string(got.g) +
                                 "," + std::to_string(got.b) + "," + std::to_string(got.a) + " instead of " +
                                 std::to_string(want.r) + "," + std::to_string(want.g) + "," +
                                 std::to_string(want.b) + "," + std::to_string(want.a);
                }
        return n;
    }
};

TEST_F(TranslucentPixels, SaveAndOpenGiveBackEveryPixel)
{
    paint_pattern();
    ASSERT_TRUE(pello_save_avatar(app->avatar, file("glass.png").c_str()));
    PELLO_AVATAR *loaded = pello_load_avatar(file("glass.png").c_str(), nullptr);
    ASSERT_NE(loaded, nullptr);
    std::string first;
    EXPECT_EQ(differing(loaded, &first), 0) << first;
    // And again from what was loaded.
    ASSERT_TRUE(pello_save_avatar(loaded, file("again.png").c_str()));
    pello_destroy_avatar(loaded);
    loaded = pello_load_avatar(file("again.png").c_str(), nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(differing(loaded, &first), 0) << first;
    pello_destroy_avatar(loaded);
}

// As the editor has it on a display: the image held in a video bitmap,
// the faces drawn together by the graphics driver.
TEST_F(TranslucentPixels, SaveAndOpenOnADisplayGiveBackEveryPixel)
{
    paint_pattern();
    ASSERT_TRUE(pello_save_avatar(app->avatar, file("glass.png").c_str()));
    ALLEGRO_STATE display_state;
    al_store_state(&display_state, ALLEGRO_STATE_NEW_DISPLAY_PARAMETERS | ALLEGRO_STATE_DISPLAY |
                                       ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_display_flags(0);
    ALLEGRO_DISPLAY *display = al_create_display(64, 64);
    ASSERT_NE(display, nullptr) << "the tests run under an X server";
    al_set_new_bitmap_flags(ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    PELLO_AVATAR *loaded = pello_load_avatar(file("glass.png").c_str(), nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(al_get_bitmap_flags(loaded->source->bitmaps->bitmap[0]) & ALLEGRO_MEMORY_BITMAP);
    EXPECT_TRUE(pello_save_avatar(loaded, file("again.png").c_str()));
    pello_destroy_avatar(loaded);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    loaded = pello_load_avatar(file("again.png").c_str(), nullptr);
    al_destroy_display(display);
    al_restore_state(&display_state);
    ASSERT_NE(loaded, nullptr);
    std::string first;
    EXPECT_EQ(differing(loaded, &first), 0) << first;
    pello_destroy_avatar(loaded);
}

TEST_F(TranslucentPixels, UndoAndRedoGiveBackEveryPixel)
{
    paint_pattern();
    std::string first;
    // Three steps on face 0's corner, then back and forth through them.
    for (int step = 0; step < 3; step++) {
        ASSERT_TRUE(undo_store(app));
        put(step, 0, color_of(RED), 0);
    }
    for (int round = 0; round < 2; round++) {
        for (int step = 0; step < 3; step++)
            ASSERT_TRUE(undo_restore(app));
        EXPECT_EQ(differing(app->avatar, &first), 0) << "after undo, round " << round << ": " << first;
        for (int step = 0; step < 3; step++)
            ASSERT_TRUE(redo_restore(app));
        EXPECT_EQ(differing(app->avatar, &first), 3) << "after redo, round " << round;
        EXPECT_EQ(at(2, 0, 0), RED);
    }
}

TEST_F(TranslucentPixels, CopyAndCutKeepEveryPixelOfTheSelection)
{
    paint_pattern();
    app->selection = true;
    app->select_left = app->float_left = 5;
    app->select_top = app->float_top = 3;
    app->select_right = app->float_right = 45;
    app->select_bottom = app->float_bottom = 50;
    ui_menu_proc_edit_copy(0, app);
    ASSERT_NE(app->clipboard, nullptr);
    int wrong = 0;
    for (int y = 3; y < 50; y++)
        for (int x = 5; x < 45; x++)
            wrong += !(test_pixel(app->clipboard, x - 5, y - 3) == pattern(0, x, y));
    EXPECT_EQ(wrong, 0) << "copied pixels that changed";
    ui_menu_proc_edit_cut(0, app);
    ASSERT_NE(app->clipboard, nullptr);
    wrong = 0;
    for (int y = 3; y < 50; y++)
        for (int x = 5; x < 45; x++)
            wrong += !(test_pixel(app->clipboard, x - 5, y - 3) == pattern(0, x, y));
    EXPECT_EQ(wrong, 0) << "cut pixels that changed";
}

}  // namespace
