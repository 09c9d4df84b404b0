// The colour editor: reading and writing hex colours and channel numbers,
// the swatches a double click opens it from, and the dialog itself driven
// with input events (no display): the fields and sliders following each
// other, Enter and Okay setting the colour exactly, text that is no colour
// refused where it is typed, Cancel and Escape keeping the colour.
#include "tests/editor/dialog_fixture.h"
#include "tests/editor/editor_state.h"

#include "editor/commands/color_dialog.h"
#include "editor/screen/input.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

struct Rgba {
    int r, g, b, a;
};

bool operator==(const Rgba &x, const Rgba &y)
{
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

std::ostream &operator<<(std::ostream &out, const Rgba &c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

Rgba rgba_of(const unsigned char bytes[4])
{
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

Rgba rgba_of(ALLEGRO_COLOR color)
{
    unsigned char bytes[4];
    app_color_bytes(color, bytes);
    return rgba_of(bytes);
}

TEST(HexColor, ReadsSixOrEightDigitsWithOrWithoutHash)
{
    const struct {
        const char *text;
        Rgba want;
    } cases[] = {
        {"7b2d43", {0x7b, 0x2d, 0x43, 0xff}},
        {"#7b2d43", {0x7b, 0x2d, 0x43, 0xff}},
        {"7b2d4380", {0x7b, 0x2d, 0x43, 0x80}},
        {"#7b2d4380", {0x7b, 0x2d, 0x43, 0x80}},
        {"#7B2D4380", {0x7b, 0x2d, 0x43, 0x80}},
        {"7B2d43aF", {0x7b, 0x2d, 0x43, 0xaf}},
        {"000000", {0, 0, 0, 255}},
        {"00000000", {0, 0, 0, 0}},
        {"ffffffff", {255, 255, 255, 255}},
        {"  #7b2d43\t", {0x7b, 0x2d, 0x43, 0xff}},
        {"\t7b2d4380 ", {0x7b, 0x2d, 0x43, 0x80}},
    };
    for (const auto &c : cases) {
        unsigned char bytes[4] = {1, 2, 3, 4};
        ASSERT_TRUE(app_parse_hex_color(c.text, bytes)) << "\"" << c.text << "\"";
        EXPECT_EQ(rgba_of(bytes), c.want) << "\"" << c.text << "\"";
    }
}

TEST(HexColor, RefusesWhatIsNoColour)
{
    const char *const cases[] = {
        "",          "#",        "   ",        "#12",       "12345",     "1234567",   "123456789",
        "#7b2d43800", "zz0000",  "7b2d4g",     "##7b2d43",  "7b 2d43",   "7b2d43#",   "0x7b2d43",
        "-7b2d43",   "7b2d43 80", "#7b2d43\n", "7b2d43.",   "\xc3\xa9" "7b2d43",
    };
    for (const char *text : cases) {
        unsigned char bytes[4] = {1, 2, 3, 4};
        EXPECT_FALSE(app_parse_hex_color(text, bytes)) << "\"" << text << "\"";
        EXPECT_EQ(rgba_of(bytes), (Rgba{1, 2, 3, 4})) << "left alone for \"" << text << "\"";
    }
    unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_FALSE(app_parse_hex_color(nullptr, bytes));
}

TEST(HexColor, WritesEightLowerCaseDigitsThatReadBack)
{
    const struct {
        unsigned char bytes[4];
        const char *want;
    } cases[] = {
        {{0x7b, 0x2d, 0x43, 0x80}, "7b2d4380"},
        {{0, 0, 0, 0}, "00000000"},
        {{255, 255, 255, 255}, "ffffffff"},
        {{0xAB, 0x01, 0xF0, 0x0E}, "ab01f00e"},
    };
    for (const auto &c : cases) {
        char text[9];
        app_format_hex_color(c.bytes, text, sizeof text);
        EXPECT_STREQ(text, c.want);
        unsigned char back[4];
        ASSERT_TRUE(app_parse_hex_color(text, back));
        EXPECT_EQ(rgba_of(back), rgba_of(c.bytes));
    }
}

TEST(ChannelNumber, ReadsZeroTo255)
{
    const struct {
        const char *text;
        bool ok;
        int want;
    } cases[] = {
        {"0", true, 0},    {"255", true, 255}, {"7", true, 7},    {"007", true, 7},  {"128", true, 128},
        {"", false, 0},    {"256", false, 0},  {"999", false, 0}, {"0255", false, 0}, {"-1", false, 0},
        {"1a", false, 0},  {" 1", false, 0},   {"1 ", false, 0},  {"+5", false, 0},
    };
    for (const auto &c : cases) {
        int value = -7;
        EXPECT_EQ(app_parse_channel(c.text, &value), c.ok) << "\"" << c.text << "\"";
        EXPECT_EQ(value, c.ok ? c.want : -7) << "\"" << c.text << "\"";
    }
}

// The colours are kept as Allegro colours: every byte must come back as it
// went in, in every channel.
TEST(ColorBytes, EveryByteComesBackExactly)
{
    for (int v = 0; v < 256; v++) {
        for (int channel = 0; channel < 4; channel++) {
            unsigned char bytes[4] = {11, 22, 33, 44};
            bytes[channel] = static_cast<unsigned char>(v);
            unsigned char back[4];
            app_color_bytes(app_color_from_bytes(bytes), back);
            ASSERT_EQ(rgba_of(back), rgba_of(bytes)) << "value " << v << " in channel " << channel;
        }
    }
}

// The swatches at the top of the palette column (x0 = 408 - 88 = 320,
// tool strip 32): the left one covers x 323..352, the right one 357..386,
// both y 35..60.
using ColorSwatches = EditorState;

TEST_F(ColorSwatches, PointsOnAndBesideTheSwatches)
{
    const struct {
        int x, y, want;
    } cases[] = {
        {323, 35, APP_COLOR_LEFT},  {352, 60, APP_COLOR_LEFT},  {338, 48, APP_COLOR_LEFT},
        {357, 35, APP_COLOR_RIGHT}, {386, 60, APP_COLOR_RIGHT}, {370, 48, APP_COLOR_RIGHT},
        {322, 48, -1},              {353, 48, -1},              {356, 48, -1},
        {387, 48, -1},              {338, 34, -1},              {338, 61, -1},
        {338, 80, -1} /* the palette */, {20, 48, -1} /* the canvas */,
    };
    for (const auto &c : cases)
        EXPECT_EQ(app_color_swatch_at(&app, c.x, c.y), c.want) << c.x << ", " << c.y;
}

TEST_F(ColorSwatches, TwoPressesOnOneSwatchWithinHalfASecondAreADoubleClick)
{
    EXPECT_FALSE(app_note_swatch_press(&app, APP_COLOR_LEFT, 10.0));
    EXPECT_TRUE(app_note_swatch_press(&app, APP_COLOR_LEFT, 10.3));
    // A third press starts over.
    EXPECT_FALSE(app_note_swatch_press(&app, APP_COLOR_LEFT, 10.4));
    EXPECT_TRUE(app_note_swatch_press(&app, APP_COLOR_LEFT, 10.6));

    // Too slow.
    EXPECT_FALSE(app_note_swatch_press(&app, APP_COLOR_RIGHT, 20.0));
    EXPECT_FALSE(app_note_swatch_press(&app, APP_COLOR_RIGHT, 20.5));
    EXPECT_TRUE(app_note_swatch_press(&app, APP_COLOR_RIGHT, 20.7)) << "the slow press starts a new one";

    // One press on each swatch, or one beside them in between.
    EXPECT_FALSE(app_note_swatch_press(&app, APP_COLOR_LEFT, 30.0));
    EXPECT_FALSE(app_note_swatch_press(&app, APP_COLOR_RIGHT, 30.1));
    EXPECT_FALSE(app_note_swatch_press(&app, -1, 30.2));
    EXPECT_FALSE(app_note_swatch_press(&app, APP_COLOR_RIGHT, 30.3));
    EXPECT_FALSE(app_note_swatch_press(&app, -1, 30.4));
    EXPECT_FALSE(app_note_swatch_press(&app, -1, 30.5)) << "two presses elsewhere open nothing";
}

class ColorDialogTest : public DialogTest {
protected:
    APP_COLOR_EDITOR *editor = nullptr;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
        app->left_color = al_map_rgba(1, 2, 3, 4);
        app->right_color = al_map_rgba(0, 0, 0, 0);
        ASSERT_TRUE(app_prepare_color_editor(app));
        editor = app->color_editor;
        ASSERT_NE(editor, nullptr);
    }

    void TearDown() override
    {
        DialogTest::TearDown();
        app_destroy_color_editor(editor);
    }

    void open(int target)
    {
        ASSERT_TRUE(app_edit_color(app, target));
        input.attach(top_player());
    }

    bool open_now() const
    {
        QVGUI_DIALOG_PLAYER *p = top_player();
        return p && p->dialog == editor->dialog->elements;
    }

    const QVGUI_ELEMENT &at(int index) const { return editor->dialog->elements[index]; }
    std::string field(int f) const { return editor->text[f]; }
    Rgba sliders() const
    {
        return {at(editor->slider[0]).d2, at(editor->slider[1]).d2, at(editor->slider[2]).d2,
                at(editor->slider[3]).d2};
    }
    // What the four number fields read.
    Rgba numbers() const
    {
        int v[4];
        for (int i = 0; i < 4; i++)
            if (!app_parse_channel(editor->text[i], &v[i]))
                v[i] = -1;
        return {v[0], v[1], v[2], v[3]};
    }
    bool focused(int index) const { return (at(index).flags & QVGUI_D_GOTFOCUS) != 0; }

    void press(int keycode, int unichar = 0)
    {
        input.press_key(keycode, unichar);
        qvgui_logic();
    }
    void type_text(const char *text)
    {
        input.type(text);
        qvgui_logic();
    }
    void click_element(int index)
    {
        input.click_at(at(index).x + at(index).w / 2, at(index).y + at(index).h / 2);
        qvgui_logic();
    }
};

// lh = 16: four rows 32 apart, the hex row at y = 136, Okay and Cancel at
// y = 168 in a 320 x 208 box.
TEST_F(ColorDialogTest, Layout)
{
    EXPECT_EQ(at(0).w, 320);
    EXPECT_EQ(at(0).h, 208);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(at(editor->slider[i]).y, 8 + 32 * i);
        EXPECT_GT(at(editor->slider[i]).w, at(editor->slider[i]).h) << "a horizontal slider";
        EXPECT_EQ(at(editor->slider[i]).d1, 255);
        EXPECT_EQ(at(editor->field[i]).y, 8 + 32 * i);
        EXPECT_EQ(at(editor->field[i]).theme, &listbox.theme);
    }
    // Labels 64 wide, sliders from x = 80 to 240, number fields 248 to 312.
    const struct {
        int index, x, w;
    } columns[] = {
        {editor->slider[0], 80, 160}, {editor->field[0], 248, 64},
        {editor->field[APP_COLOR_FIELD_HEX], 80, 120}, {editor->swatch, 208, 104},
        {editor->okay, 8, 148}, {editor->cancel, 164, 148},
    };
    for (const auto &c : columns) {
        EXPECT_EQ(at(c.index).x, c.x) << "element " << c.index;
        EXPECT_EQ(at(c.index).w, c.w) << "element " << c.index;
    }
    const char *const labels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; i++)
        EXPECT_STREQ(static_cast<const char *>(at(editor->slider[i] - 1).dp), labels[i]);
    EXPECT_TRUE(at(editor->field[APP_COLOR_FIELD_HEX]).flags & QVGUI_D_SETFOCUS) << "it opens focused";
    EXPECT_EQ(at(editor->field[APP_COLOR_FIELD_HEX]).y, 136);
    EXPECT_EQ(at(editor->swatch).y, 136);
    EXPECT_EQ(at(editor->okay).y, 168);
    EXPECT_EQ(at(editor->cancel).y, 168);
    EXPECT_STREQ(static_cast<const char *>(at(editor->okay).dp), "Okay");
    EXPECT_STREQ(static_cast<const char *>(at(editor->cancel).dp), "Cancel");
    EXPECT_EQ(at(0).theme, &box.theme);
    EXPECT_EQ(at(editor->okay).theme, &button.theme);
}

// It opens on the left colour with the hex field focused and its text
// selected: typing replaces it and every field and slider follows; Enter
// sets exactly those four bytes.
TEST_F(ColorDialogTest, TypedHexAndEnterSetTheColourExactly)
{
    const struct {
        const char *typed;
        Rgba want;
    } cases[] = {
        {"7b2d4380", {0x7b, 0x2d, 0x43, 0x80}},
        {"#7b2d43", {0x7b, 0x2d, 0x43, 0xff}},
        {"00FF0001", {0, 255, 0, 1}},
    };
    for (const auto &c : cases) {
        app->left_color = al_map_rgba(1, 2, 3, 4);
        ASSERT_NO_FATAL_FAILURE(open(APP_COLOR_LEFT));
        ASSERT_TRUE(open_now());
        EXPECT_EQ(field(APP_COLOR_FIELD_HEX), "#01020304");
        EXPECT_EQ(numbers(), (Rgba{1, 2, 3, 4}));
        EXPECT_EQ(sliders(), (Rgba{1, 2, 3, 4}));
        EXPECT_TRUE(focused(editor->field[APP_COLOR_FIELD_HEX]));
        EXPECT_TRUE(editor->selected[APP_COLOR_FIELD_HEX]);

        type_text(c.typed);
        EXPECT_EQ(field(APP_COLOR_FIELD_HEX), c.typed) << "the typing replaced the selected text";
        EXPECT_EQ(numbers(), c.want) << c.typed;
        EXPECT_EQ(sliders(), c.want) << c.typed;
        EXPECT_EQ(rgba_of(app->left_color), (Rgba{1, 2, 3, 4})) << "nothing is set before Enter";

        press(ALLEGRO_KEY_ENTER, '\r');
        EXPECT_FALSE(open_now()) << c.typed;
        EXPECT_EQ(rgba_of(app->left_color), c.want) << c.typed;
        EXPECT_EQ(rgba_of(app->right_color), (Rgba{0, 0, 0, 0})) << "the other button keeps its colour";
    }
}

// Text that is no colour stays in the field, marked refused; Enter and Okay
// do nothing, and the other fields keep the last colour. Fixing it lets
// Okay set the colour.
TEST_F(ColorDialogTest, TextThatIsNoColourIsRefusedWhereItIsTyped)
{
    const struct {
        const char *bad;
        Rgba shown; // what the other fields keep: the last colour typed or opened
    } cases[] = {
        {"zz0000", {1, 2, 3, 4}},
        {"#12", {1, 2, 3, 4}},
        {"7b2d438", {0x7b, 0x2d, 0x43, 0xff}},
    };
    for (const auto &c : cases) {
        const char *bad = c.bad;
        app->left_color = al_map_rgba(1, 2, 3, 4);
        ASSERT_NO_FATAL_FAILURE(open(APP_COLOR_LEFT));
        type_text(bad);
        EXPECT_EQ(field(APP_COLOR_FIELD_HEX), bad) << "the field shows what was typed";
        EXPECT_FALSE(editor->valid[APP_COLOR_FIELD_HEX]) << bad;
        press(ALLEGRO_KEY_ENTER, '\r');
        EXPECT_TRUE(open_now()) << "Enter does nothing with " << bad;
        click_element(editor->okay);
        EXPECT_TRUE(open_now()) << "Okay does nothing with " << bad;
        EXPECT_EQ(rgba_of(app->left_color), (Rgba{1, 2, 3, 4})) << bad;
        EXPECT_EQ(field(APP_COLOR_FIELD_HEX), bad) << "nothing guessed";
        EXPECT_EQ(numbers(), c.shown) << "the fields keep the last colour";
        EXPECT_EQ(sliders(), c.shown);
        close_all_dialogs();
    }

    // A good colour typed over the bad one: Okay sets it.
    ASSERT_NO_FATAL_FAILURE(open(APP_COLOR_LEFT));
    type_text("zz0000");
    for (int i = 0; i < 6; i++)
        press(ALLEGRO_KEY_BACKSPACE, 8);
    type_text("102030");
    EXPECT_TRUE(editor->valid[APP_COLOR_FIELD_HEX]);
    EXPECT_EQ(numbers(), (Rgba{0x10, 0x20, 0x30, 0xff}));
    click_element(editor->okay);
    EXPECT_FALSE(open_now());
    EXPECT_EQ(rgba_of(app->left_color), (Rgba{0x10, 0x20, 0x30, 0xff}));
}

// A number field typed into: the slider and the hex field follow; a number
// past 255 is refused and keeps Okay from acting until it is fixed.
TEST_F(ColorDialogTest, NumberFieldsMoveSlidersAndHex)
{
    app->left_color = al_map_rgba(0x7b, 0x2d, 0x43, 0x80);
    ASSERT_NO_FATAL_FAILURE(open(APP_COLOR_LEFT));
    const int green = editor->field[1];
    click_element(green);
    EXPECT_TRUE(focused(green));
    press(ALLEGRO_KEY_END);
    for (int i = 0; i < 3; i++)
        press(ALLEGRO_KEY_BACKSPACE, 8);
    EXPECT_EQ(field(1), "");
    EXPECT_FALSE(editor->valid[1]) << "an empty number is no colour";
    type_text("200");
    EXPECT_TRUE(editor->valid[1]);
    EXPECT_EQ(sliders(), (Rgba{0x7b, 200, 0x43, 0x80}));
    EXPECT_EQ(field(APP_COLOR_FIELD_HEX), "#7bc84380");

    // Letters are not typed into a number field.
    type_text("x");
    EXPECT_EQ(field(1), "200");

    // Each number on the way counts; one past 255 is refused.
    for (int i = 0; i < 3; i++)
        press(ALLEGRO_KEY_BACKSPACE, 8);
    EXPECT_EQ(sliders(), (Rgba{0x7b, 2, 0x43, 0x80})) << "\"20\" and \"2\" counted, the empty field does not";
    type_text("30");
    EXPECT_EQ(sliders(), (Rgba{0x7b, 30, 0x43, 0x80}));
    type_text("0");
    EXPECT_EQ(field(1), "300");
    EXPECT_FALSE(editor->valid[1]);
    EXPECT_EQ(sliders(), (Rgba{0x7b, 30, 0x43, 0x80})) << "a refused number moves nothing";
    EXPECT_EQ(field(APP_COLOR_FIELD_HEX), "#7b1e4380");
    press(ALLEGRO_KEY_ENTER, '\r');
    EXPECT_TRUE(open_now()) << "Enter does nothing";
    click_element(editor->okay);
    EXPECT_TRUE(open_now()) << "Okay does nothing";
    EXPECT_EQ(rgba_of(app->left_color), (Rgba{0x7b, 0x2d, 0x43, 0x80}));

    // The hex field typed into rewrites the refused number.
    click_element(editor->field[APP_COLOR_FIELD_HEX]);
    EXPECT_FALSE(editor->selected[APP_COLOR_FIELD_HEX]) << "a click puts the cursor, it selects nothing";
    press(ALLEGRO_KEY_END);
    press(ALLEGRO_KEY_BACKSPACE, 8);
    type_text("1");
    EXPECT_EQ(field(APP_COLOR_FIELD_HEX), "#7b1e4381");
    EXPECT_EQ(field(1), "30");
    EXPECT_TRUE(app_color_editor_acceptable(editor));
    press(ALLEGRO_KEY_ENTER, '\r');
    EXPECT_FALSE(open_now());
    EXPECT_EQ(rgba_of(app->left_color), (Rgba{0x7b, 30, 0x43, 0x81}));
}

// A slider moved with the keyboard (it has the focus after a click) and
// with the wheel: its number and the hex field follow.
TEST_F(ColorDialogTest, SlidersMoveNumbersAndHex)
{
    app->left_color = al_map_rgba(10, 20, 30, 40);
    ASSERT_NO_FATAL_FAILURE(open(APP_COLOR_LEFT));
    const QVGUI_ELEMENT &blue = at(editor->slider[2]);
    // A click at the handle's own place does not move it.
    const int handle = blue.w * blue.w / (255 + blue.w);
    input.click_at(blue.x + (blue.w - handle) * 30 / 255 + handle / 2, blue.y + blue.h / 2);
    qvgui_logic();
    ASSERT_TRUE(focused(editor->slider[2]));
    press(ALLEGRO_KEY_END);
    EXPECT_EQ(field(2), "255");
    EXPECT_EQ(field(APP_COLOR_FIELD_HEX), "#0a14ff28");
    press(ALLEGRO_KEY_LEFT);
    press(ALLEGRO_KEY_LEFT);
    EXPECT_EQ(field(2), "253");
    EXPECT_EQ(sliders(), (Rgba{10, 20, 253, 40}));
    press(ALLEGRO_KEY_HOME);
    EXPECT_EQ(field(2), "0");
    EXPECT_EQ(field(APP_COLOR_FIELD_HEX), "#0a140028");

    const QVGUI_ELEMENT &alpha = at(editor->slider[3]);
    input.move(alpha.x + 2, alpha.y + 2, 3); // three notches up
    qvgui_logic();
    EXPECT_EQ(field(3), "43");
    EXPECT_EQ(field(APP_COLOR_FIELD_HEX), "#0a14002b");

    click_element(editor->okay);
    EXPECT_FALSE(open_now());
    EXPECT_EQ(rgba_of(app->left_color), (Rgba{10, 20, 0, 43}));
}

// Cancel and Escape leave the colour as it was; the right button's colour
// is edited on its own.
TEST_F(ColorDialogTest, CancelAndEscapeKeepTheColourAndTheRightButtonHasItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(open(APP_COLOR_LEFT));
    type_text("ffffff");
    click_element(editor->cancel);
    EXPECT_FALSE(open_now());
    EXPECT_EQ(rgba_of(app->left_color), (Rgba{1, 2, 3, 4}));

    ASSERT_NO_FATAL_FAILURE(open(APP_COLOR_LEFT));
    EXPECT_EQ(field(APP_COLOR_FIELD_HEX), "#01020304") << "the dropped edit does not come back";
    type_text("ffffff");
    press(ALLEGRO_KEY_ESCAPE, 27);
    EXPECT_FALSE(open_now());
    EXPECT_EQ(rgba_of(app->left_color), (Rgba{1, 2, 3, 4}));

    app->right_color = al_map_rgba(9, 8, 7, 6);
    ASSERT_NO_FATAL_FAILURE(open(APP_COLOR_RIGHT));
    EXPECT_EQ(field(APP_COLOR_FIELD_HEX), "#09080706");
    type_text("7b2d4380");
    press(ALLEGRO_KEY_ENTER, '\r');
    EXPECT_EQ(rgba_of(app->right_color), (Rgba{0x7b, 0x2d, 0x43, 0x80}));
    EXPECT_EQ(rgba_of(app->left_color), (Rgba{1, 2, 3, 4}));
}

// Tab goes from the hex field to Okay, Cancel, then each channel's slider
// and number in turn, and back to the hex field. A field Tab brings the
// focus to has its text selected, so typing replaces it.
TEST_F(ColorDialogTest, TabOrderAndSelectionOnTab)
{
    ASSERT_NO_FATAL_FAILURE(open(APP_COLOR_LEFT));
    const std::vector<int> order = {editor->okay,     editor->cancel,   editor->slider[0], editor->field[0],
                                    editor->slider[1], editor->field[1], editor->slider[2], editor->field[2],
                                    editor->slider[3], editor->field[3], editor->field[APP_COLOR_FIELD_HEX]};
    for (int index : order) {
        press(ALLEGRO_KEY_TAB, '\t');
        EXPECT_TRUE(focused(index)) << "element " << index;
        EXPECT_EQ(top_player()->focus_obj, index);
    }
    EXPECT_TRUE(editor->selected[APP_COLOR_FIELD_HEX]) << "selected again when Tab comes back";

    // Round to the blue number field and type over it.
    for (int i = 0; i < 8; i++)
        press(ALLEGRO_KEY_TAB, '\t');
    ASSERT_TRUE(focused(editor->field[2]));
    EXPECT_TRUE(editor->selected[2]);
    type_text("9");
    EXPECT_EQ(field(2), "9");
    EXPECT_EQ(field(APP_COLOR_FIELD_HEX), "#01020904");
}

// Resizing the window centres it with the other dialogs.
TEST_F(ColorDialogTest, CentredWithTheOtherDialogs)
{
    app_center_dialogs(app, 800, 600);
    EXPECT_EQ(at(0).x, (800 - 320) / 2);
    EXPECT_EQ(at(0).y, (600 - 208) / 2);
    EXPECT_EQ(at(editor->okay).x, at(0).x + 8) << "every element moves with the box";
    EXPECT_EQ(at(editor->okay).y, at(0).y + 168);
}

// E opens it on the left colour, with or without an avatar; a second
// request while it is open keeps what it edits.
TEST_F(ColorDialogTest, KeyEOpensItOnTheLeftColour)
{
    reset_input_state();
    memset(qvf_key, 0, sizeof qvf_key);
    qvf_key[ALLEGRO_KEY_E] = true;
    app_handle_shortcuts(app);
    EXPECT_FALSE(qvf_key[ALLEGRO_KEY_E]) << "the key is consumed";
    ASSERT_TRUE(open_now());
    EXPECT_EQ(editor->target, APP_COLOR_LEFT);
    EXPECT_EQ(field(APP_COLOR_FIELD_HEX), "#01020304");

    EXPECT_FALSE(app_edit_color(app, APP_COLOR_RIGHT)) << "shown already";
    EXPECT_EQ(editor->target, APP_COLOR_LEFT);
    EXPECT_EQ(qvgui_dialog_players, 1);
}

} // namespace
