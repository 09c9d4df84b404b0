// Every command of the menu bar chosen as a user would, in the built editor
// on a private X server with a window manager: the GTK menus opened with a
// click and walked with the keys (menu_driver.h), the GTK file chooser given
// typed paths. Each command's result is read back from the screen (the
// canvas shows the face pixel for pixel) or from the files it wrote. Help >
// Manual runs a recording xdg-open put first on the editor's PATH.
// (Edit Tags, Save As of tags and About are chosen in dialogs_e2e_test.cpp.)
#include "editor/commands/edit_commands.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/help_commands.h"
#include "editor/commands/image_commands.h"
#include "editor/commands/tool_commands.h"
#include "tests/editor/avatar_files.h"
#include "tests/editor/chooser_driver.h"
#include "tests/editor/saved_avatar_session.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const int face_w = 64, face_h = 58;

// A face's pixels, row by row; alpha 0 is transparent.
using Face = std::vector<TestRGBA>;

const TestRGBA clear{0, 0, 0, 0};

Face face_from(const std::function<TestRGBA(int x, int y)> &pixel)
{
    Face f(static_cast<size_t>(face_w) * face_h);
    for (int y = 0; y < face_h; y++)
        for (int x = 0; x < face_w; x++)
            f[static_cast<size_t>(y) * face_w + x] = pixel(x, y);
    return f;
}
TestRGBA at_of(const Face &f, int x, int y)
{
    return f[static_cast<size_t>(y) * face_w + x];
}

// The face `face` (64 pixels wide each, side by side) of an image file read
// as a PNG whatever its name; empty when it does not load.
Face saved_face(const std::string &path, int face)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_FILE *file = al_fopen(path.c_str(), "rb");
    ALLEGRO_BITMAP *b = file ? al_load_bitmap_f(file, ".png") : nullptr;
    if (file)
        al_fclose(file);
    al_restore_state(&state);
    if (!b)
        return {};
    Face f;
    if (al_get_bitmap_width(b) >= 64 * (face + 1) && al_get_bitmap_height(b) == face_h)
        f = face_from([&](int x, int y) { return test_pixel(b, 64 * face + x, y); });
    al_destroy_bitmap(b);
    return f;
}

// Where two faces differ, for a failure message ("" when they do not).
std::string differences(const Face &want, const Face &got)
{
    if (got.size() != want.size())
        return "no face of 64 x 58 pixels";
    int count = 0;
    std::ostringstream first;
    for (int y = 0; y < face_h; y++)
        for (int x = 0; x < face_w; x++) {
            const TestRGBA w = at_of(want, x, y), g = at_of(got, x, y);
            if (!(w == g) && count++ == 0)
                first << " first at (" << x << ", " << y << "): want " << int(w.r) << "," << int(w.g) << ","
                      << int(w.b) << "," << int(w.a) << " got " << int(g.r) << "," << int(g.g) << "," << int(g.b)
                      << "," << int(g.a);
        }
    return count ? std::to_string(count) + " pixels differ;" + first.str() : "";
}

// The picture transformed as the Image menu's commands do: pixel (x, y) of
// the result is pixel `from(x, y)` of `f`, transparent where that is off the
// face.
Face transformed(const Face &f, const std::function<void(int x, int y, int *sx, int *sy)> &from)
{
    return face_from([&](int x, int y) {
        int sx, sy;
        from(x, y, &sx, &sy);
        return sx >= 0 && sx < face_w && sy >= 0 && sy < face_h ? at_of(f, sx, sy) : clear;
    });
}

class MenuCommandsEndToEnd : public SavedAvatarSession {
protected:
    ALLEGRO_BITMAP *palette = nullptr, *checkerboard = nullptr;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SavedAvatarSession::SetUp());
        palette = al_load_bitmap((test_data_dir() + "/drawing_palette.pcx").c_str());
        checkerboard = al_load_bitmap((test_data_dir() + "/drawing_bg.pcx").c_str());
        ASSERT_TRUE(palette && checkerboard);
    }
    void TearDown() override
    {
        SavedAvatarSession::TearDown();
        for (ALLEGRO_BITMAP *b : {palette, checkerboard})
            if (b)
                al_destroy_bitmap(b);
    }

    TestRGBA swatch(int column, int row) { return session_rgba8(al_get_pixel(palette, 8 * column + 4, 8 * row + 4)); }

    // The colour the canvas shows for a face pixel: the pixel itself, or the
    // checkerboard behind a transparent one.
    unsigned shown_as(TestRGBA p, int cx, int cy) const
    {
        if (p.a == 0) {
            const int w = al_get_bitmap_width(checkerboard), h = al_get_bitmap_height(checkerboard);
            p = session_rgba8(al_get_pixel(checkerboard, (5 * cx + 2) % w, (5 * cy + 2) % h));
        }
        return static_cast<unsigned>(p.r) << 16 | static_cast<unsigned>(p.g) << 8 | p.b;
    }
    bool shows(int cx, int cy, TestRGBA p) const { return canvas(cx, cy) == shown_as(p, cx, cy); }

    // Waits until the canvas shows the whole face `f`.
    void wait_for_face(const Face &f, const char *what)
    {
        const bool seen = wait_for_screen(
            [&] {
                for (int y = 0; y < face_h; y++)
                    for (int x = 0; x < face_w; x++)
                        if (!shows(x, y, at_of(f, x, y)))
                            return false;
                return true;
            },
            60);
        int wrong = 0;
        for (int y = 0; y < face_h && !seen; y++)
            for (int x = 0; x < face_w; x++)
                wrong += !shows(x, y, at_of(f, x, y));
        ASSERT_TRUE(seen) << what << ": " << wrong << " canvas pixels are not as expected";
    }

    // Waits until every (x, y, colour) holds on the canvas.
    struct Spot {
        int x, y;
        TestRGBA p;
    };
    void wait_for_spots(const std::vector<Spot> &spots, const char *what)
    {
        const bool seen = wait_for_screen(
            [&] {
                for (const Spot &s : spots)
                    if (!shows(s.x, s.y, s.p))
                        return false;
                return true;
            },
            60);
        std::string wrong;
        for (const Spot &s : spots)
            if (!seen && !shows(s.x, s.y, s.p))
                wrong += " (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ")";
        ASSERT_TRUE(seen) << what << ": not as expected at" << wrong;
    }
};

// From an untitled avatar, each tool of the Tool menu in turn: Clear paints
// the face, Rectangle outlines a box that Fill fills, Filled Rectangle,
// Line, Circle, Filled Circle and Pencil draw beside it, and Select lifts
// the pencil's dot and moves it. File > Save As through the chooser writes
// the picture, checked pixel by pixel.
TEST_F(MenuCommandsEndToEnd, EachToolOfTheToolMenuDrawsAndSaveAsWritesIt)
{
    ASSERT_NO_FATAL_FAILURE(start(""));
    const TestRGBA skin = swatch(5, 2), black = swatch(1, 0), red = swatch(5, 6), brown = swatch(3, 3),
                   yellow = swatch(6, 4);

    // Each tool chosen from the menu (the swatch at `column`, `row` picked
    // first unless `column` is -1), its strokes (a single pixel: a click),
    // and what the canvas then shows.
    struct ToolStep {
        const char *what;
        int column, row;
        QVF_MENU_PROC tool;
        std::vector<std::vector<std::pair<int, int>>> strokes;
        std::vector<Spot> spots;
    };
    const ToolStep steps[] = {
        {"Clear paints the whole face", 5, 2, ui_menu_proc_tool_clear, {{{30, 30}}},
         {{0, 0, skin}, {63, 57, skin}, {30, 30, skin}}},
        {"Rectangle outlines", 1, 0, ui_menu_proc_tool_rectangle, {{{4, 4}, {12, 10}, {20, 16}}},
         {{4, 4, black}, {20, 16, black}, {12, 4, black}, {12, 10, skin}}},
        {"Fill fills inside the outline", 5, 6, ui_menu_proc_tool_fill, {{{10, 10}}},
         {{10, 10, red}, {19, 15, red}, {5, 5, red}, {22, 10, skin}}},
        {"Filled Rectangle", 3, 3, ui_menu_proc_tool_filled_rectangle, {{{30, 4}, {35, 7}, {40, 10}}},
         {{35, 7, brown}, {30, 4, brown}, {40, 10, brown}, {41, 7, skin}}},
        {"Line", 6, 4, ui_menu_proc_tool_line, {{{4, 30}, {17, 30}, {30, 30}}},
         {{4, 30, yellow}, {17, 30, yellow}, {30, 30, yellow}, {17, 31, skin}}},
        {"Circle", -1, -1, ui_menu_proc_tool_circle, {{{40, 20}, {48, 28}, {56, 36}}},
         {{48, 20, yellow}, {56, 28, yellow}, {48, 28, skin}, {40, 20, skin}}},
        {"Filled Circle", 1, 0, ui_menu_proc_tool_filled_circle, {{{4, 40}, {10, 46}, {16, 52}}},
         {{10, 46, black}, {4, 46, black}, {4, 40, skin}}},
        {"Pencil", -1, -1, ui_menu_proc_tool_pencil, {{{56, 50}}}, {{56, 50, black}, {55, 50, skin}}},
        // The selection x 50..62, y 44..54 (the end pixel's row and column
        // are left out), then dragged from the dot by (-2, -3).
        {"Select lifts and moves the dot", -1, -1, ui_menu_proc_tool_select,
         {{{50, 44}, {56, 50}, {63, 55}}, {{56, 50}, {55, 48}, {54, 47}}},
         {{54, 47, black}, {56, 50, skin}, {62, 54, clear}}},
    };
    for (const ToolStep &step : steps) {
        if (step.column >= 0)
            pick(step.column, step.row);
        ASSERT_NO_FATAL_FAILURE(choose(step.tool));
        for (const auto &stroke : step.strokes)
            drag(stroke);
        ASSERT_NO_FATAL_FAILURE(wait_for_spots(step.spots, step.what));
    }

    ASSERT_TRUE(retitled("*Untitled"));
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_file_save_as));
    ASSERT_NO_FATAL_FAILURE(type_in_chooser("Save Avatar As", "ctrl+a", dir + "/drawn"));
    ASSERT_TRUE(retitled("drawn.png", 60)) << "saved under the typed name";
    name = "drawn.png";
    ASSERT_TRUE(written(path(), 0));

    Face want = face_from([&](int x, int y) {
        if (x >= 4 && x <= 20 && y >= 4 && y <= 16)
            return x == 4 || x == 20 || y == 4 || y == 16 ? black : red;
        if (x >= 30 && x <= 40 && y >= 4 && y <= 10)
            return brown;
        if (y == 30 && x >= 4 && x <= 30)
            return yellow;
        return skin;
    });
    const Face saved = saved_face(path(), 0);
    ASSERT_FALSE(saved.empty()) << "the saved picture loads";
    // The shapes Allegro rasterises: their spots, and everything else as
    // computed above.
    const std::vector<Spot> drawn_spots = {
        {48, 20, yellow}, {48, 36, yellow}, {40, 28, yellow}, {56, 28, yellow}, {48, 28, skin}, {40, 20, skin},
        {10, 46, black}, {4, 46, black}, {16, 46, black}, {10, 40, black}, {10, 52, black}, {4, 40, skin},
        {16, 52, skin}, {54, 47, black}, {56, 50, skin}, {48, 41, skin}, {62, 54, clear}, {50, 54, clear},
        {61, 52, clear}};
    std::string wrong;
    for (const Spot &s : drawn_spots)
        if (!(at_of(saved, s.x, s.y) == s.p))
            wrong += " (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ")";
    EXPECT_EQ(wrong, "") << "the circles and the moved selection";
    for (int y = 0; y < face_h; y++)
        for (int x = 0; x < face_w; x++) {
            const bool circles = (x >= 40 && x <= 56 && y >= 20 && y <= 36) || (x >= 4 && x <= 16 && y >= 40);
            const bool selection = x >= 48 && x <= 62 && y >= 41 && y <= 54;
            if (circles || selection)
                want[static_cast<size_t>(y) * face_w + x] = at_of(saved, x, y);
        }
    EXPECT_EQ(differences(want, saved), "") << "everything else";
}

// On an opened avatar: Image > Mirror, Flip, Turn > Clockwise and
// Counter-Clockwise, Shift > Up, Down, Left and Right, each seen on the
// canvas as the transformed picture; File > Save then writes exactly it.
TEST_F(MenuCommandsEndToEnd, ImageMenuTransformsTheFaceAndSaveWritesIt)
{
    ASSERT_TRUE(avatar_write_image(dir + "/turn.png", 256, 58));
    ASSERT_NO_FATAL_FAILURE(start("turn.png"));
    const long long before = session_modified_at(path());
    Face f = face_from([](int x, int y) { return session_rgba8(avatar_test_color(0, x, y)); });
    ASSERT_NO_FATAL_FAILURE(wait_for_face(f, "the opened picture"));

    const int cx = face_w / 2, cy = face_h / 2;
    struct Step {
        QVF_MENU_PROC command;
        const char *what;
        std::function<void(int, int, int *, int *)> from;
    } steps[] = {
        {ui_menu_proc_image_mirror, "Mirror", [](int x, int y, int *sx, int *sy) { *sx = face_w - 1 - x, *sy = y; }},
        {ui_menu_proc_image_flip, "Flip", [](int x, int y, int *sx, int *sy) { *sx = x, *sy = face_h - 1 - y; }},
        // About (32, 29): the parts turned off the face are cut.
        {ui_menu_proc_image_turn_cw, "Turn Clockwise",
         [=](int x, int y, int *sx, int *sy) { *sx = y + cx - cy, *sy = cx + cy - 1 - x; }},
        {ui_menu_proc_image_turn_ccw, "Turn Counter-Clockwise",
         [=](int x, int y, int *sx, int *sy) { *sx = cx + cy - 1 - y, *sy = x - cx + cy; }},
        {ui_menu_proc_image_shift_up, "Shift Up",
         [](int x, int y, int *sx, int *sy) { *sx = x, *sy = (y + 1) % face_h; }},
        {ui_menu_proc_image_shift_left, "Shift Left",
         [](int x, int y, int *sx, int *sy) { *sx = (x + 1) % face_w, *sy = y; }},
        {ui_menu_proc_image_shift_down, "Shift Down",
         [](int x, int y, int *sx, int *sy) { *sx = x, *sy = (y + face_h - 1) % face_h; }},
        {ui_menu_proc_image_shift_right, "Shift Right",
         [](int x, int y, int *sx, int *sy) { *sx = (x + face_w - 1) % face_w, *sy = y; }},
    };
    for (const Step &step : steps) {
        ASSERT_NO_FATAL_FAILURE(choose(step.command));
        f = transformed(f, step.from);
        ASSERT_NO_FATAL_FAILURE(wait_for_face(f, step.what));
    }

    ASSERT_TRUE(retitled("*" + name));
    ASSERT_NO_FATAL_FAILURE(save_from_menu(before));
    EXPECT_EQ(differences(f, saved_face(path(), 0)), "");
    EXPECT_EQ(differences(face_from([](int x, int y) { return session_rgba8(avatar_test_color(1, x, y)); }),
                          saved_face(path(), 1)),
              "")
        << "the other faces stay";
}

// On an opened avatar: with a selection, Edit > Cut clears it, Undo brings
// it back, Redo clears it again; Copy of another selection and Paste put
// that part at the face's top left; File > Save writes the result.
TEST_F(MenuCommandsEndToEnd, CutUndoRedoCopyPasteThroughTheEditMenu)
{
    ASSERT_TRUE(avatar_write_image(dir + "/edit.png", 256, 58));
    ASSERT_NO_FATAL_FAILURE(start("edit.png"));
    const long long before = session_modified_at(path());
    const Face original = face_from([](int x, int y) { return session_rgba8(avatar_test_color(0, x, y)); });
    ASSERT_NO_FATAL_FAILURE(wait_for_face(original, "the opened picture"));
    const auto p = [&](int x, int y) { return at_of(original, x, y); };

    // The selection x 10..25, y 10..21.
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_tool_select));
    drag({{10, 10}, {20, 16}, {26, 22}});
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_edit_cut,
                                   {ui_menu_proc_edit_undo, ui_menu_proc_edit_redo, ui_menu_proc_edit_paste}));
    const std::vector<Spot> cut = {{10, 10, clear}, {25, 21, clear}, {26, 22, p(26, 22)}, {9, 9, p(9, 9)}};
    ASSERT_NO_FATAL_FAILURE(wait_for_spots(cut, "Cut clears the selection"));
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_edit_undo, {ui_menu_proc_edit_redo}));
    ASSERT_NO_FATAL_FAILURE(wait_for_face(original, "Undo brings the picture back"));
    // The one change undone: Undo is greyed out, Redo is not.
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_edit_redo, {ui_menu_proc_edit_undo}));
    ASSERT_NO_FATAL_FAILURE(wait_for_spots(cut, "Redo clears the selection again"));

    // The selection x 40..47, y 30..35, copied and pasted at the top left.
    drag({{40, 30}, {44, 33}, {48, 36}});
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_edit_copy, {ui_menu_proc_edit_redo}));
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_edit_paste, {ui_menu_proc_edit_redo}));
    const Face want = face_from([&](int x, int y) {
        if (x < 8 && y < 6)
            return p(40 + x, 30 + y);
        if (x >= 10 && x <= 25 && y >= 10 && y <= 21)
            return clear;
        return p(x, y);
    });
    ASSERT_NO_FATAL_FAILURE(wait_for_face(want, "Paste puts the copied part at the top left"));

    ASSERT_NO_FATAL_FAILURE(save_from_menu(before));
    EXPECT_EQ(differences(want, saved_face(path(), 0)), "");
}

// From an untitled editor: File > Open reads a PNG, a PCX and a .pda avatar
// through the GTK chooser; Image > Load Image puts a picture on the face and
// File > Save writes the .pda; Help > Manual runs xdg-open with the manual;
// File > New starts an untitled avatar; File > Quit ends the editor.
TEST_F(MenuCommandsEndToEnd, OpenThreeFormatsLoadImageManualNewAndQuit)
{
    const auto pattern = [](int r, int g, int b) {
        return [=](int x, int y) { return session_rgba8(al_map_rgb(r + x, g + y, b)); };
    };
    ASSERT_TRUE(avatar_write_image(dir + "/first.png", 256, 58));
    ASSERT_TRUE(test_write_file(dir + "/second.pcx", avatar_pcx_bytes(256, 58)));
    const auto third = [](int x, int y) { return al_map_rgb(100 + x / 2, 50 + y, 200 - x / 4); };
    ASSERT_TRUE(avatar_write_png(dir + "/third.pda", 256, 58, 0, third));
    const Face loaded = face_from(pattern(150, 20, 77));
    ASSERT_TRUE(test_write_image(dir + "/picture.png", face_w, face_h, 0, [&](int x, int y) {
        const TestRGBA c = at_of(loaded, x, y);
        return al_map_rgba(c.r, c.g, c.b, c.a);
    }));
    // xdg-open: records how many arguments it got and each on a line.
    const std::string bin = home + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    const std::string record = bin + "/xdg-open.args";
    ASSERT_TRUE(test_write_file(bin + "/xdg-open", "#!/bin/sh\n"
                                                   "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                                                   " > \"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"\n"));
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
    const char *path_now = getenv("PATH");
    ASSERT_NO_FATAL_FAILURE(start("", {"PATH=" + bin + ":" + (path_now ? path_now : "/usr/bin:/bin")}));

    struct Opened {
        const char *file;
        Face face;
    } opened[] = {
        {"first.png", face_from([](int x, int y) { return session_rgba8(avatar_test_color(0, x, y)); })},
        {"second.pcx", face_from(pattern(0, 0, 7))},
        {"third.pda", face_from([&](int x, int y) { return session_rgba8(third(x, y)); })},
    };
    for (const Opened &o : opened) {
        ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_file_open));
        ASSERT_NO_FATAL_FAILURE(type_in_chooser("Open Avatar File", "ctrl+l", dir + "/" + o.file));
        ASSERT_TRUE(retitled(o.file, 60)) << "File > Open opened " << o.file;
        ASSERT_NO_FATAL_FAILURE(wait_for_face(o.face, o.file));
    }
    name = "third.pda";
    const long long before = session_modified_at(path());

    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_image_load));
    ASSERT_NO_FATAL_FAILURE(type_in_chooser("Load Image", "ctrl+l", dir + "/picture.png"));
    ASSERT_TRUE(retitled("*third.pda", 60));
    ASSERT_NO_FATAL_FAILURE(wait_for_face(loaded, "Load Image puts the picture on the face"));
    ASSERT_NO_FATAL_FAILURE(save_from_menu(before));
    EXPECT_EQ(differences(loaded, saved_face(path(), 0)), "") << "the .pda holds the loaded picture";
    const Face others = face_from([&](int x, int y) { return session_rgba8(third(192 + x, y)); });
    EXPECT_EQ(differences(others, saved_face(path(), 3)), "") << "and its other faces as they were";

    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_help_manual));
    ASSERT_TRUE(written(record, 0)) << "Help > Manual ran xdg-open";
    std::istringstream args(test_read_file(record));
    std::string count, url;
    std::getline(args, count);
    std::getline(args, url);
    EXPECT_EQ(count, "1") << "one argument";
    ASSERT_EQ(url.compare(0, 7, "file://"), 0) << url;
    char want[PATH_MAX], got[PATH_MAX];
    ASSERT_NE(realpath((test_data_dir() + "/manual/index.htm").c_str(), want), nullptr);
    // The path is percent-encoded where it is not a plain character.
    std::string file;
    for (size_t i = 7; i < url.size(); i++) {
        if (url[i] == '%' && i + 2 < url.size()) {
            file += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            file += url[i];
        }
    }
    ASSERT_NE(realpath(file.c_str(), got), nullptr) << url << " names the manual";
    EXPECT_STREQ(got, want);

    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_file_new));
    ASSERT_TRUE(retitled("Untitled", 60)) << "File > New: an untitled avatar";
    ASSERT_NO_FATAL_FAILURE(wait_for_face(face_from([](int, int) { return clear; }), "a blank face"));

    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_file_exit));
    TestRun result;
    ASSERT_TRUE(test_wait(child, 60, &result)) << "File > Quit ends the editor";
    child.pid = -1;
    EXPECT_EQ(result.status, 0);
}

} // namespace
