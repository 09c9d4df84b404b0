// The colour editor in the built editor on a private X server, driven with
// real input through xdotool: E or a double click on a button's swatch opens
// it, a hex colour typed and Enter set the colour, the Pencil draws exactly
// its four bytes into the saved PNG, text that is no colour is refused with
// the dialog staying open, and the colour comes back at the next start.
// With PLD_DIALOG_SHOTS set to a directory, the dialog showing the typed
// colour is saved there as dialog-color.png.
#include "editor/app_state.h"
#include "editor/commands/color_dialog.h"
#include "editor/commands/dialogs.h"
#include "qvgui/qvgui.h"
#include "tests/editor/avatar_files.h"
#include "tests/editor/dialog_layout.h"
#include "tests/editor/saved_avatar_session.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>
#include <png.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const TestRGBA hex_color = {0x7b, 0x2d, 0x43, 0x80};
const TestRGBA clear = {0, 0, 0, 0};
// The left button's colour at the first start.
const TestRGBA first_left = {0, 0, 0, 255};

// The saved PNG's pixels as the file holds them (straight alpha), read with
// libpng; empty when it cannot be read.
struct PngPixels {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    TestRGBA at(int x, int y) const
    {
        const unsigned char *p = &rgba[4 * (static_cast<size_t>(y) * w + x)];
        return {p[0], p[1], p[2], p[3]};
    }
};

PngPixels read_png(const std::string &path)
{
    PngPixels out;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return out;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr))
        return out;
    out.w = static_cast<int>(image.width);
    out.h = static_cast<int>(image.height);
    out.rgba.swap(buffer);
    return out;
}

class ColorEditorEndToEnd : public SavedAvatarSession {
protected:
    // The dialog as the editor builds it from the same themes, centred on
    // the same drawing area: where its fields and buttons are.
    APP_STATE layout{};
    APP_COLOR_EDITOR *editor = nullptr;
    unsigned box_rgb = 0; // the dialog background's colour

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(dialog_layout_load_themes(&layout, &box_rgb));
        APP_DIALOG_MEASURES m;
        ASSERT_TRUE(app_measure_dialogs(&layout, &m));
        editor = app_create_color_editor(&layout, m);
        ASSERT_NE(editor, nullptr);
        qvgui_center_dialog(editor->dialog, session_area_w, session_area_h);

        ASSERT_NO_FATAL_FAILURE(SavedAvatarSession::SetUp());
        // A blank avatar to draw on.
        ASSERT_TRUE(avatar_write_png(dir + "/color.png", 256, 58, 0, [](int, int) { return al_map_rgba(0, 0, 0, 0); }));
    }

    void TearDown() override
    {
        SavedAvatarSession::TearDown();
        app_destroy_color_editor(editor);
        dialog_layout_destroy(&layout);
    }

    const QVGUI_ELEMENT &element(int index) const { return editor->dialog->elements[index]; }

    // Whether the last grab shows the dialog: its background in its left
    // margin, halfway down.
    bool dialog_shown() const
    {
        const QVGUI_ELEMENT &box = element(0);
        return screen.at(box.x + 5, box.y + box.h / 2) == box_rgb;
    }
    bool dialog_showing(bool want = true) { return wait_for_screen([&] { return dialog_shown() == want; }); }

    // The middle of the colour swatch in the dialog, and the hex field's
    // refused mark on its left edge.
    unsigned dialog_swatch() const
    {
        const QVGUI_ELEMENT &s = element(editor->swatch);
        return screen.at(s.x + s.w / 2, s.y + s.h / 2);
    }
    bool hex_refused() const
    {
        const QVGUI_ELEMENT &f = element(editor->field[APP_COLOR_FIELD_HEX]);
        return screen.at(f.x + 1, f.y + f.h / 2) == 0xC01E1Eu;
    }

    void save_shot(const char *file)
    {
        const char *shots = getenv("PLD_DIALOG_SHOTS");
        if (!shots)
            return;
        const QVGUI_ELEMENT &box = element(0);
        const int margin = 16;
        TestScreenGrab grab;
        ASSERT_TRUE(test_grab_screen(ox + box.x - margin, oy + box.y - margin, box.w + 2 * margin,
                                     box.h + 2 * margin, &grab));
        EXPECT_TRUE(test_save_grab(grab, std::string(shots) + "/" + file));
    }

    void type(const char *text) { run({"type", "--delay", "60", text}); }

    // A double click with the left button at the middle of virtual pixel
    // (vx, vy).
    void double_click_virtual(int vx, int vy)
    {
        run({"mousemove", std::to_string(ox + session_zoom * vx + 1), std::to_string(oy + session_zoom * vy + 1),
             "sleep", "0.15", "click", "--repeat", "2", "--delay", "120", "1", "sleep", "0.3"});
    }

    // Draws one Pencil pixel with each of `buttons` ("1", "3") at the given
    // canvas pixels, saves with Ctrl+S and returns the saved picture.
    PngPixels draw_and_save(const std::vector<std::pair<std::pair<int, int>, const char *>> &dots)
    {
        const long long before = session_modified_at(path());
        key("1"); // the Pencil
        for (const auto &dot : dots)
            drag({dot.first}, dot.second);
        EXPECT_TRUE(retitled("*" + name)) << "the drawing is an unsaved change";
        save(before);
        return read_png(path());
    }

    // Every pixel of the saved picture is clear but the ones listed.
    void expect_only(const PngPixels &saved, const std::vector<std::pair<std::pair<int, int>, TestRGBA>> &pixels)
    {
        ASSERT_EQ(saved.w, 256) << "the saved picture is read";
        ASSERT_EQ(saved.h, 58);
        int others = 0;
        for (int y = 0; y < saved.h; y++)
            for (int x = 0; x < saved.w; x++) {
                bool listed = false;
                for (const auto &p : pixels)
                    if (p.first.first == x && p.first.second == y) {
                        EXPECT_EQ(saved.at(x, y), p.second) << "at " << x << ", " << y;
                        listed = true;
                    }
                others += !listed && !(saved.at(x, y) == clear);
            }
        EXPECT_EQ(others, 0) << "nothing else is drawn";
    }
};

// E, "7b2d4380" typed over the selected hex text, Enter: the Pencil draws
// exactly those four bytes. After Ctrl+Q and a new start the left button
// still draws them.
TEST_F(ColorEditorEndToEnd, HexTypedWithEnterIsDrawnExactlyAndComesBackAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(start("color.png"));
    key("e");
    ASSERT_TRUE(dialog_showing()) << "E opens the colour editor";
    type("7b2d4380");
    if (getenv("PLD_DIALOG_SHOTS")) {
        // The alpha of 0x80 lets the swatch's checkerboard show through.
        ASSERT_TRUE(wait_for_screen([&] { return dialog_swatch() != 0u && dialog_swatch() != 0x7b2d43u; }));
        ASSERT_NO_FATAL_FAILURE(save_shot("dialog-color.png"));
    }
    key("Return");
    ASSERT_TRUE(dialog_showing(false)) << "Enter sets the colour and closes the dialog";
    PngPixels saved = draw_and_save({{{10, 10}, "1"}});
    expect_only(saved, {{{10, 10}, hex_color}});

    key("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(wait_for_exit(60, "Ctrl+Q ends the editor"));

    ASSERT_NO_FATAL_FAILURE(start("color.png"));
    saved = draw_and_save({{{20, 30}, "1"}});
    expect_only(saved, {{{10, 10}, hex_color}, {{20, 30}, hex_color}});
}

// "zz0000" and Enter: the field shows it marked refused, and neither Enter
// nor Okay closes the dialog (what is typed next still goes into it and
// shows in its swatch). Escape then closes it with the colour unchanged.
TEST_F(ColorEditorEndToEnd, TextThatIsNoColourIsRefusedAndTheDialogStaysOpen)
{
    ASSERT_NO_FATAL_FAILURE(start("color.png"));
    key("e");
    ASSERT_TRUE(dialog_showing());
    type("zz0000");
    key("Return");
    EXPECT_TRUE(wait_for_screen([&] { return hex_refused(); })) << "the hex field is marked refused";
    const QVGUI_ELEMENT &okay = element(editor->okay);
    click_at(ox + okay.x + okay.w / 2, oy + okay.y + okay.h / 2);
    // Back into the hex field (the click on Okay took the focus), its text
    // cleared and a colour typed.
    const QVGUI_ELEMENT &hex = element(editor->field[APP_COLOR_FIELD_HEX]);
    click_at(ox + hex.x + hex.w / 2, oy + hex.y + hex.h / 2);
    run({"key", "--delay", "60", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
    type("102030");
    EXPECT_TRUE(wait_for_screen([&] { return dialog_swatch() == 0x102030u && !hex_refused(); }))
        << "the dialog stayed open through Enter and Okay and shows the colour typed next";
    key("Escape");
    ASSERT_TRUE(dialog_showing(false)) << "Escape closes it";
    PngPixels saved = draw_and_save({{{5, 6}, "1"}});
    expect_only(saved, {{{5, 6}, first_left}});
}

// A double click on the right button's swatch edits the right colour: the
// right button then draws it, the left one draws as before.
TEST_F(ColorEditorEndToEnd, DoubleClickOnTheRightSwatchEditsTheRightColour)
{
    ASSERT_NO_FATAL_FAILURE(start("color.png"));
    const int x0 = APP_VIRTUAL_WIDTH - 88; // the palette column
    double_click_virtual(x0 + 52, T + 16);
    ASSERT_TRUE(dialog_showing()) << "the double click opens the colour editor";
    type("#7b2d4380");
    key("Return");
    ASSERT_TRUE(dialog_showing(false));
    PngPixels saved = draw_and_save({{{12, 14}, "3"}, {{30, 14}, "1"}});
    expect_only(saved, {{{12, 14}, hex_color}, {{30, 14}, first_left}});
}

} // namespace
