// Themes and GUI resources: theme files over the default theme, colours,
// fonts and their sizes, shared resources and slot references, unloading and
// reloading.
#include "qvgui/qvgui.h"

#include "pixel_art.h"
#include "support/test_support.h"

#include <allegro5/allegro_font.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Pixel-art rows for the small nine-patch that SetUp saves as frame.png; each string is one row of
// the image built by pixel_art.
const std::vector<std::string> frame_rows = {
    "...#...", ".#####.", ".#www#.", "##www#.", ".#www#.", ".#####.", ".......",
};

// Converts a colour to 0–255 channel bytes through al_unmap_rgba, so tests can compare it with a
// TestRGBA literal instead of with floats.
TestRGBA rgba(ALLEGRO_COLOR c)
{
    TestRGBA out;
    al_unmap_rgba(c, &out.r, &out.g, &out.b, &out.a);
    return out;
}

// Counts the resource records of one type among the first qvgui_resources entries of
// qvgui_resource. Tests use it to tell whether a load added a record, shared one or skipped the
// file.
int count_resources(int type)
{
    int n = 0;
    for (int i = 0; i < qvgui_resources; i++)
        if (qvgui_resource[i]->type == type)
            n++;
    return n;
}

// Counts how many of the first count entries of a reference table hold one slot address. A slot
// registered twice counts 2 and a removed one 0. T is the slot's pointee type, so one helper
// serves both the font and the bitmap tables.
template <typename T> int count_references(T **table[], int count, T **slot)
{
    int n = 0;
    for (int i = 0; i < count; i++)
        if (table[i] == slot)
            n++;
    return n;
}

// Every test starts and ends with no default theme and no GUI resources.
class ThemeTest : public ::testing::Test {
protected:
    // Per-test temporary directory holding frame.png, font.ttf and the theme files written by
    // write_theme; relative names in a theme resolve against it.
    std::string dir;

    // Resets first, so the test starts without a default theme or resources even if earlier state
    // was left behind. A fatal ASSERT here skips the test body, so no test runs without its frame
    // and font files.
    void SetUp() override
    {
        reset();
        dir = test_make_temp_dir("theme");
        ASSERT_FALSE(dir.empty());
        // pixel_art returns a new bitmap; only the saved file is needed, so the bitmap is
        // destroyed right after saving.
        ALLEGRO_BITMAP *frame = pixel_art(frame_rows);
        ASSERT_TRUE(al_save_bitmap((dir + "/frame.png").c_str(), frame));
        al_destroy_bitmap(frame);
        // Copies the shipped TrueType font next to the theme files, so themes can name it simply
        // as font.ttf.
        std::string font = test_read_file(test_data_dir() + "/Signpgsc.ttf");
        ASSERT_FALSE(font.empty()) << "the build copies the TrueType font into data/";
        ASSERT_TRUE(test_write_file(dir + "/font.ttf", font));
    }

    void TearDown() override { reset(); }

    // Uses qvgui_get_default_theme_if_made, so a test that never asked for the default theme does
    // not build one just to tear it down.
    static void reset()
    {
        if (QVGUI_THEME *t = qvgui_get_default_theme_if_made())
            qvgui_destroy_theme(t);
        qvgui_unload_resources(nullptr, true);
    }

    // A failed write is only an EXPECT, so the load that follows sees a missing or stale file and
    // fails on its own checks.
    std::string write_theme(const std::string &name, const std::string &text)
    {
        std::string path = dir + "/" + name;
        EXPECT_TRUE(test_write_file(path, text));
        return path;
    }

    // Each call overwrites the same theme.ini. font_size is passed through as the size override,
    // where 0 means none, as FontSizeOverrideWins shows.
    QVGUI_THEME *load(const std::string &text, int font_size = 0)
    {
        return qvgui_load_theme(write_theme("theme.ini", text).c_str(), font_size);
    }
};

} // namespace

TEST_F(ThemeTest, DefaultThemeIsAFrameWithFourColoursAndTheBuiltinFont)
{
    QVGUI_THEME *t = qvgui_get_default_theme();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t, qvgui_get_default_theme()) << "built once";
    ASSERT_NE(nullptr, t->own_bitmap);
    EXPECT_EQ(4, get_nine_patch_bitmap_min_width(t->own_bitmap));
    EXPECT_EQ(5, get_nine_patch_bitmap_width(t->own_bitmap));
    // Every state shares the default theme's own bitmap and one builtin font object. color[2] and
    // color[3] are compared as floats because 0.5 has no exact byte value (0.5 × 255 = 127.5).
    for (const QVGUI_THEME_STATE &s : t->state) {
        EXPECT_EQ(t->own_bitmap, s.bitmap[0]);
        EXPECT_EQ(nullptr, s.bitmap[1]);
        EXPECT_EQ((TestRGBA{0, 0, 0, 255}), rgba(s.color[0]));
        EXPECT_EQ((TestRGBA{255, 255, 255, 255}), rgba(s.color[1]));
        EXPECT_FLOAT_EQ(0.5f, s.color[2].r);
        EXPECT_FLOAT_EQ(0.5f, s.color[2].g);
        EXPECT_FLOAT_EQ(0.5f, s.color[2].b);
        EXPECT_FLOAT_EQ(1.0f, s.color[2].a);
        EXPECT_FLOAT_EQ(0.5f, s.color[3].r);
        EXPECT_FLOAT_EQ(0.0f, s.color[3].g);
        EXPECT_FLOAT_EQ(1.0f, s.color[3].a);
        EXPECT_NE(nullptr, s.font[0]);
        EXPECT_EQ(t->state[0].font[0], s.font[0]);
        EXPECT_EQ(nullptr, s.font[1]);
    }
    // All the states' font slots point at one builtin font record, and qvgui_fonts counts five
    // slot references to it.
    EXPECT_EQ(1, count_resources(QVGUI_RESOURCE_BUILTIN_FONT));
    EXPECT_EQ(5, qvgui_fonts);

    // Stretching the nine-patch to 6×6 must keep the border pixels at (0,0) and (5,3) black and
    // the inner pixels (1,1) and (4,4) white.
    ALLEGRO_BITMAP *drawn = create_bitmap_from_nine_patch(t->own_bitmap, 6, 6);
    ASSERT_NE(nullptr, drawn);
    EXPECT_EQ((TestRGBA{0, 0, 0, 255}), test_pixel(drawn, 0, 0));
    EXPECT_EQ((TestRGBA{0, 0, 0, 255}), test_pixel(drawn, 5, 3));
    EXPECT_EQ((TestRGBA{255, 255, 255, 255}), test_pixel(drawn, 1, 1));
    EXPECT_EQ((TestRGBA{255, 255, 255, 255}), test_pixel(drawn, 4, 4));
    al_destroy_bitmap(drawn);
}

// Setting only color 0 in [Default] reaches every state. The other fields still equal the default
// theme's, so a theme file starts from a copy of the default theme.
TEST_F(ThemeTest, DefaultSectionColourOnly)
{
    QVGUI_THEME *t = load("[Default]\ncolor 0 = FFFFFF\n");
    ASSERT_NE(nullptr, t);
    QVGUI_THEME *base = qvgui_get_default_theme();
    for (int s = 0; s < QVGUI_THEME_STATES; s++) {
        EXPECT_EQ((TestRGBA{255, 255, 255, 255}), rgba(t->state[s].color[0])) << s;
        EXPECT_EQ((TestRGBA{255, 255, 255, 255}), rgba(t->state[s].color[1])) << s;
        EXPECT_EQ(base->own_bitmap, t->state[s].bitmap[0]) << s;
        EXPECT_EQ(base->state[s].font[0], t->state[s].font[0]) << s;
    }
    EXPECT_EQ(base->own_bitmap, t->own_bitmap);
    qvgui_destroy_theme(t);
}

TEST_F(ThemeTest, StateSectionChangesOnlyThatState)
{
    // [State 3] is the disabled state, as the expected value switches on
    // QVGUI_THEME_STATE_DISABLED; every other state keeps the default black text.
    QVGUI_THEME *t = load("[State 3]\ncolor 0 = A0A0A0\n");
    ASSERT_NE(nullptr, t);
    for (int s = 0; s < QVGUI_THEME_STATES; s++) {
        TestRGBA expected = s == QVGUI_THEME_STATE_DISABLED ? TestRGBA{0xA0, 0xA0, 0xA0, 255} : TestRGBA{0, 0, 0, 255};
        EXPECT_EQ(expected, rgba(t->state[s].color[0])) << s;
    }
    qvgui_destroy_theme(t);
}

TEST_F(ThemeTest, StateSectionsApplyAfterDefault)
{
    // [State 1] comes before [Default] in the file yet still wins for state 1. Default values
    // apply first and state sections then apply over them, whatever their order in the file.
    QVGUI_THEME *t = load("[State 1]\ncolor 2 = 112233\n[Default]\ncolor 2 = 445566\n");
    ASSERT_NE(nullptr, t);
    EXPECT_EQ((TestRGBA{0x11, 0x22, 0x33, 255}), rgba(t->state[1].color[2]));
    EXPECT_EQ((TestRGBA{0x44, 0x55, 0x66, 255}), rgba(t->state[0].color[2]));
    qvgui_destroy_theme(t);
}

// Each value is written as colour 3 of the Default section and read back from state 2, so every
// case also checks that Default values reach the states. The table pins the parser's results for
// short, long, empty, lowercase, non-hex and negative input; for example, an empty value gives
// opaque black and "0102030405" gives 1, 2, 3, 4.
TEST_F(ThemeTest, ColourValues)
{
    struct Case {
        const char *value;
        TestRGBA expected;
    } cases[] = {
        {"00FF00", {0, 255, 0, 255}},   {"00FF0080", {0, 255, 0, 128}}, {"F", {0, 0, 0, 255}},
        {"", {0, 0, 0, 255}},           {"FF0000", {255, 0, 0, 255}},   {"ff8", {255, 0, 0, 255}},
        {"zz11", {0, 17, 0, 255}},      {"0102030405", {1, 2, 3, 4}},   {"-1", {255, 0, 0, 255}},
    };
    for (const Case &c : cases) {
        QVGUI_THEME *t = load(std::string("[Default]\ncolor 3 = ") + c.value + "\n");
        ASSERT_NE(nullptr, t) << c.value;
        EXPECT_EQ(c.expected, rgba(t->state[2].color[3])) << "'" << c.value << "'";
        qvgui_destroy_theme(t);
    }
}

// Without a font size the font line is ignored and no font record is made. With size 14 the record
// is found by path and size, and its data fills every state, state 4 included.
TEST_F(ThemeTest, FontNeedsASize)
{
    QVGUI_THEME *base = qvgui_get_default_theme();
    QVGUI_THEME *t = load("[Default]\nfont 0 = font.ttf\n");
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(base->state[0].font[0], t->state[0].font[0]) << "keeps the built-in font";
    EXPECT_EQ(0, count_resources(QVGUI_RESOURCE_FONT));
    qvgui_destroy_theme(t);

    t = load("[Default]\nfont 0 = font.ttf\nfont size = 14\n");
    ASSERT_NE(nullptr, t);
    EXPECT_NE(base->state[0].font[0], t->state[0].font[0]);
    ASSERT_EQ(1, count_resources(QVGUI_RESOURCE_FONT));
    QVGUI_RESOURCE *r = qvgui_find_resource((dir + "/font.ttf").c_str(), 14);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(r->data, t->state[4].font[0]);
    qvgui_destroy_theme(t);
}

TEST_F(ThemeTest, FontSizeOverrideWins)
{
    // The load argument 20 beats the file's font size 14, so no record exists at size 14 at all.
    QVGUI_THEME *t = load("[Default]\nfont 0 = font.ttf\nfont size = 14\n", 20);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(nullptr, qvgui_find_resource((dir + "/font.ttf").c_str(), 14));
    QVGUI_RESOURCE *r = qvgui_find_resource((dir + "/font.ttf").c_str(), 20);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(r->data, t->state[0].font[0]);
    qvgui_destroy_theme(t);

    // The override in the file itself also works without a section size.
    t = load("font size override = 9\n[State 2]\nfont 0 = font.ttf\n");
    // The top-level font size override of 9 sizes a font that is named only in [State 2], where no
    // size is given.
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, qvgui_find_resource((dir + "/font.ttf").c_str(), 9));
    qvgui_destroy_theme(t);
}

TEST_F(ThemeTest, EmptyFontNameMeansTheBuiltinFont)
{
    QVGUI_THEME *base = qvgui_get_default_theme();
    // An empty font name with size 0 resolves to the builtin font record already held by the
    // default theme rather than adding a second one.
    QVGUI_THEME *t = load("[Default]\nfont 1 = \nfont size = 0\n");
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(base->state[0].font[0], t->state[0].font[1]);
    EXPECT_EQ(1, count_resources(QVGUI_RESOURCE_BUILTIN_FONT));
    qvgui_destroy_theme(t);
}

TEST_F(ThemeTest, LaterFontsBecomeFallbacksWithoutLoops)
{
    // The font in slot 1 becomes the fallback of the font in slot 0, as al_get_fallback_font
    // shows.
    QVGUI_THEME *t = load("[Default]\nfont 0 = font.ttf\nfont 1 = \nfont size = 12\n");
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, t->state[0].font[0]);
    ASSERT_NE(nullptr, t->state[0].font[1]);
    EXPECT_EQ(t->state[0].font[1], al_get_fallback_font(t->state[0].font[0]));
    qvgui_destroy_theme(t);

    // The same shared font twice must not become its own fallback.
    t = load("[Default]\nfont 2 = font.ttf\nfont 3 = font.ttf\nfont size = 12\n");
    ASSERT_NE(nullptr, t);
    // Both slots hold one shared font object, so linking them would make it its own fallback. The
    // fallback check, and measuring a string with non-ASCII bytes, guard against that loop.
    EXPECT_EQ(t->state[0].font[2], t->state[0].font[3]);
    EXPECT_NE(t->state[0].font[2], al_get_fallback_font(t->state[0].font[2]));
    EXPECT_GT(al_get_text_width(t->state[0].font[2], "\xE4\xB8\x80 x"), 0);
    qvgui_destroy_theme(t);
}

TEST_F(ThemeTest, BitmapsRelativeToTheThemeOrAsWritten)
{
    // The relative frame.png and the same file given by full path yield one bitmap record, so
    // records match by resolved path. State 2's bitmap 2 is set while state 1's stays null, so a
    // state section touches only its own state.
    QVGUI_THEME *t = load("[Default]\nbitmap 1 = frame.png\n[State 2]\nbitmap 2 = " + dir + "/frame.png\n");
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, t->state[0].bitmap[1]);
    EXPECT_EQ(t->state[0].bitmap[1], t->state[4].bitmap[1]);
    EXPECT_EQ(1, count_resources(QVGUI_RESOURCE_BITMAP)) << "the relative name was found first";
    ASSERT_NE(nullptr, t->state[2].bitmap[2]);
    EXPECT_EQ(nullptr, t->state[1].bitmap[2]);
    EXPECT_EQ(t->state[0].bitmap[1], t->state[2].bitmap[2]) << "the name as written names the same file";
    EXPECT_EQ(1, count_resources(QVGUI_RESOURCE_BITMAP));
    qvgui_destroy_theme(t);

    // A missing file and a file that is not an image (the theme text itself) both leave their
    // slots as the default theme set them: bitmap 0 keeps the default frame and bitmap 3 stays
    // null.
    t = load("[Default]\nbitmap 0 = missing.png\nbitmap 3 = theme.ini\n");
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(qvgui_get_default_theme()->own_bitmap, t->state[0].bitmap[0]) << "failed loads are skipped";
    EXPECT_EQ(nullptr, t->state[0].bitmap[3]);
    qvgui_destroy_theme(t);
}

TEST_F(ThemeTest, SameThemeTwiceSharesResources)
{
    // Loading the same text twice reuses one bitmap record and one font record. Each theme
    // registers one reference per state for each set slot, so two themes give 10 bitmap
    // references; destroying one leaves 5 and destroying both leaves 0, while the records stay.
    std::string text = "[Default]\nbitmap 0 = frame.png\nfont 0 = font.ttf\nfont size = 12\n";
    QVGUI_THEME *a = load(text);
    QVGUI_THEME *b = load(text);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1, count_resources(QVGUI_RESOURCE_BITMAP));
    EXPECT_EQ(1, count_resources(QVGUI_RESOURCE_FONT));
    EXPECT_EQ(a->state[0].bitmap[0], b->state[3].bitmap[0]);
    EXPECT_EQ(a->state[0].font[0], b->state[3].font[0]);
    for (int s = 0; s < QVGUI_THEME_STATES; s++) {
        EXPECT_EQ(1, count_references(qvgui_bitmap, qvgui_bitmaps, &a->state[s].bitmap[0]));
        EXPECT_EQ(1, count_references(qvgui_bitmap, qvgui_bitmaps, &b->state[s].bitmap[0]));
        EXPECT_EQ(1, count_references(qvgui_font, qvgui_fonts, &b->state[s].font[0]));
    }
    EXPECT_EQ(10, qvgui_bitmaps);
    qvgui_destroy_theme(a);
    EXPECT_EQ(5, qvgui_bitmaps);
    EXPECT_EQ(1, count_resources(QVGUI_RESOURCE_BITMAP)) << "destroying a theme keeps the resources";
    qvgui_destroy_theme(b);
    EXPECT_EQ(0, qvgui_bitmaps);
}

TEST_F(ThemeTest, FontInDefaultAndStateSectionRegistersTheSlotTwice)
{
    // A font named in both [Default] and [State 1] puts state 1's slot in the font reference table
    // twice, and the state's size 16 wins there; state 0 keeps size 12.
    QVGUI_THEME *t = load("[Default]\nfont 0 = font.ttf\nfont size = 12\n[State 1]\nfont 0 = font.ttf\nfont size = 16\n");
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(2, count_references(qvgui_font, qvgui_fonts, &t->state[1].font[0]));
    EXPECT_EQ(1, count_references(qvgui_font, qvgui_fonts, &t->state[0].font[0]));
    EXPECT_EQ(qvgui_find_resource((dir + "/font.ttf").c_str(), 16)->data, t->state[1].font[0]);
    EXPECT_EQ(qvgui_find_resource((dir + "/font.ttf").c_str(), 12)->data, t->state[0].font[0]);

    // Destroying the theme removes every entry of its slots.
    qvgui_destroy_theme(t);
    EXPECT_EQ(5, qvgui_fonts) << "only the default theme's slots remain";
}

TEST_F(ThemeTest, OverlongFileNamesDoNotOverrunTheRecord)
{
    std::string name(3000, 'a');
    // 3000-character names are too long for a resource record. The theme still loads, with bitmap
    // 0 left at the default frame and font 1 left null.
    QVGUI_THEME *t = load("[Default]\nbitmap 0 = " + name + ".png\nfont 1 = " + name + ".ttf\nfont size = 10\n");
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(qvgui_get_default_theme()->own_bitmap, t->state[0].bitmap[0]);
    EXPECT_EQ(nullptr, t->state[0].font[1]);
    qvgui_destroy_theme(t);

    NINE_PATCH_BITMAP *slot = nullptr;
    // A 1024-character name given directly to qvgui_load_bitmap fails without touching the slot or
    // adding a record.
    EXPECT_FALSE(qvgui_load_bitmap(&slot, std::string(1024, 'b').c_str()));
    EXPECT_EQ(nullptr, slot);
    EXPECT_EQ(0, count_resources(QVGUI_RESOURCE_BITMAP));
}

TEST_F(ThemeTest, UnreadableThemeFileFails)
{
    // A missing file and a null path both return null. An empty file yields a theme equal to the
    // default one.
    EXPECT_EQ(nullptr, qvgui_load_theme((dir + "/none.ini").c_str(), 0));
    EXPECT_EQ(nullptr, qvgui_load_theme(nullptr, 0));
    QVGUI_THEME *t = load("");
    ASSERT_NE(nullptr, t) << "an empty file is the default theme";
    EXPECT_EQ(qvgui_get_default_theme()->state[0].font[0], t->state[0].font[0]);
    qvgui_destroy_theme(t);
}

TEST_F(ThemeTest, ReferenceTableHoldsAtMost256Slots)
{
    // QVGUI_MAX_REFERENCES + 1 slots each ask for the builtin font (null name, size 0). Every slot
    // but the last gets it, all share one record, and removing every slot, the unfilled one
    // included, brings qvgui_fonts back to 0.
    std::vector<ALLEGRO_FONT *> slots(QVGUI_MAX_REFERENCES + 1, nullptr);
    int loaded = 0;
    for (ALLEGRO_FONT *&slot : slots)
        if (qvgui_load_font(&slot, nullptr, 0))
            loaded++;
    EXPECT_EQ(QVGUI_MAX_REFERENCES, loaded);
    EXPECT_EQ(nullptr, slots.back()) << "a failed load leaves the slot";
    EXPECT_EQ(1, qvgui_resources);
    for (ALLEGRO_FONT *&slot : slots)
        qvgui_remove_font_reference(&slot);
    EXPECT_EQ(0, qvgui_fonts);
}

TEST_F(ThemeTest, ResourceTableHoldsAtMost256Records)
{
    // Fills the resource table by hand with fake records of type 99 that hold no data. The test
    // raises qvgui_resources after each qvgui_get_resource call so that each record counts as
    // used.
    for (int i = 0; i < QVGUI_MAX_RESOURCES; i++) {
        QVGUI_RESOURCE *r = qvgui_get_resource();
        ASSERT_NE(nullptr, r);
        r->type = 99;
        std::snprintf(r->path, sizeof r->path, "fake %d", i);
        qvgui_resources++;
    }
    // With the table full, no record is handed out and a font load fails without touching its
    // slot. Reloading a record that holds no data still reports success.
    EXPECT_EQ(nullptr, qvgui_get_resource());
    ALLEGRO_FONT *slot = nullptr;
    EXPECT_FALSE(qvgui_load_font(&slot, nullptr, 0));
    EXPECT_EQ(nullptr, slot);
    EXPECT_TRUE(qvgui_reload_resource(qvgui_resource[0])) << "a record without data is left alone";
}

// True when every font and bitmap slot of the theme that is set holds the
// live data of a resource.
bool slots_hold_live_resources(const QVGUI_THEME *t)
{
    // A pointer is live when some record holds it as data and that record is not marked unloaded.
    auto live = [](const void *data) {
        for (int i = 0; i < qvgui_resources; i++)
            if (qvgui_resource[i]->data == data && !qvgui_resource[i]->unloaded)
                return true;
        return false;
    };
    for (const QVGUI_THEME_STATE &s : t->state)
        for (int n = 0; n < QVGUI_THEME_SLOTS; n++)
            if ((s.font[n] && !live(s.font[n])) || (s.bitmap[n] && s.bitmap[n] != t->own_bitmap && !live(s.bitmap[n])))
                return false;
    return true;
}

TEST_F(ThemeTest, FullReferenceTableFailsTheLoadInsteadOfLeavingSlotsBehind)
{
    // Each small theme shares five font slots with the default theme; sooner
    // or later the table has no room for them.
    std::vector<QVGUI_THEME *> themes;
    bool refused = false;
    // Each colour-only theme adds references for the five font slots it copies from the default
    // theme, until the table refuses one. A refused load must return null and leave qvgui_fonts
    // where it was before the call.
    for (int i = 0; i < QVGUI_MAX_REFERENCES && !refused; i++) {
        const int before = qvgui_fonts;
        QVGUI_THEME *t = load("[Default]\ncolor 0 = 112233\n");
        if (t) {
            themes.push_back(t);
        } else {
            refused = true;
            EXPECT_EQ(before, qvgui_fonts) << "a refused theme leaves no references behind";
        }
    }
    EXPECT_TRUE(refused) << "the table filled up without a load failing";
    EXPECT_FALSE(themes.empty());

    // A theme loading its own font into every slot fails the same way.
    if (QVGUI_THEME *t = load("[Default]\nfont 0 = font.ttf\nfont 1 = font.ttf\nfont size = 12\n")) {
        // A theme that loads here counts as a failure. It is still kept so that the reload checks
        // and the cleanup cover it.
        ADD_FAILURE() << "a theme whose slots cannot be registered loaded";
        themes.push_back(t);
    }

    // After an unload and a reload, every set slot of each kept theme and of the default theme
    // must point at live record data.
    qvgui_unload_resources(nullptr, false);
    ASSERT_TRUE(qvgui_reload_resources(nullptr));
    for (size_t i = 0; i < themes.size(); i++)
        EXPECT_TRUE(slots_hold_live_resources(themes[i])) << "theme " << i;
    EXPECT_TRUE(slots_hold_live_resources(qvgui_get_default_theme()));
    for (QVGUI_THEME *t : themes)
        qvgui_destroy_theme(t);
    EXPECT_EQ(5, qvgui_fonts);
}

TEST_F(ThemeTest, ImagesPastTheRecordLimitsAreSkipped)
{
    // Small files stating images too large to decode: a nine-patch and a
    // bitmap font. Their slots keep what the default theme gave them.
    ASSERT_TRUE(test_write_blank_image(dir + "/wide.png", 65537, 3));
    ASSERT_TRUE(test_write_blank_image(dir + "/wide_font.png", 65537, 7));
    QVGUI_THEME *t = load("[Default]\nbitmap 0 = wide.png\nfont 0 = wide_font.png\nfont size = 0\n");
    ASSERT_NE(nullptr, t);
    QVGUI_THEME *base = qvgui_get_default_theme();
    EXPECT_EQ(base->own_bitmap, t->state[0].bitmap[0]);
    EXPECT_EQ(base->state[0].font[0], t->state[0].font[0]);
    EXPECT_EQ(0, count_resources(QVGUI_RESOURCE_BITMAP));
    EXPECT_EQ(0, count_resources(QVGUI_RESOURCE_FONT));
    qvgui_destroy_theme(t);

    // The same files at the limit do load.
    ASSERT_TRUE(test_write_blank_image(dir + "/wide.png", 65536, 3));
    t = load("[Default]\nbitmap 0 = wide.png\n");
    ASSERT_NE(nullptr, t);
    EXPECT_NE(base->own_bitmap, t->state[0].bitmap[0]);
    qvgui_destroy_theme(t);
}

TEST_F(ThemeTest, UnloadAndReloadPatchEverySlot)
{
    QVGUI_THEME *t = load("[Default]\nbitmap 0 = frame.png\n[State 1]\nfont 0 = font.ttf\nfont size = 12\n");
    ASSERT_NE(nullptr, t);
    QVGUI_THEME *base = qvgui_get_default_theme();
    // Three records: the frame bitmap, font.ttf at size 12, and the builtin font the default theme
    // uses.
    int records = qvgui_resources;
    ASSERT_EQ(3, records);

    // Unloading without the flag keeps every record and marks it unloaded.
    qvgui_unload_resources(nullptr, false);
    EXPECT_EQ(records, qvgui_resources) << "records stay";
    for (int i = 0; i < qvgui_resources; i++)
        EXPECT_TRUE(qvgui_resource[i]->unloaded);
    qvgui_unload_resources(nullptr, false); // twice in a row destroys nothing twice

    // After the reload each slot must hold the new data. State 1 of the theme holds font.ttf,
    // while the other states, copied from the default theme, hold the builtin font.
    ASSERT_TRUE(qvgui_reload_resources(nullptr));
    QVGUI_RESOURCE *frame = qvgui_find_resource((dir + "/frame.png").c_str(), 0);
    QVGUI_RESOURCE *font = qvgui_find_resource((dir + "/font.ttf").c_str(), 12);
    QVGUI_RESOURCE *builtin = qvgui_find_resource("", 0);
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, font);
    ASSERT_NE(nullptr, builtin);
    for (int s = 0; s < QVGUI_THEME_STATES; s++) {
        EXPECT_EQ(frame->data, t->state[s].bitmap[0]) << s;
        EXPECT_EQ(builtin->data, base->state[s].font[0]) << s;
        ALLEGRO_FONT *expected = s == 1 ? static_cast<ALLEGRO_FONT *>(font->data) : static_cast<ALLEGRO_FONT *>(builtin->data);
        EXPECT_EQ(expected, t->state[s].font[0]) << "copied slots follow too, state " << s;
        EXPECT_GT(al_get_text_width(t->state[s].font[0], "Okay"), 0);
    }
    EXPECT_TRUE(qvgui_reload_resources(nullptr)) << "reloading loaded resources changes nothing";
    EXPECT_EQ(frame->data, t->state[0].bitmap[0]);
    qvgui_destroy_theme(t);
}

TEST_F(ThemeTest, ReloadRestoresFallbackFonts)
{
    // After the reload the fallback link from font 0 to font 1 is set again on the new objects,
    // and the builtin font, used as the fallback, gets no fallback of its own.
    QVGUI_THEME *t = load("[Default]\nfont 0 = font.ttf\nfont 1 = \nfont size = 12\n");
    ASSERT_NE(nullptr, t);
    ASSERT_EQ(t->state[0].font[1], al_get_fallback_font(t->state[0].font[0]));
    qvgui_unload_resources(nullptr, false);
    ASSERT_TRUE(qvgui_reload_resources(nullptr));
    ASSERT_NE(nullptr, t->state[0].font[0]);
    EXPECT_EQ(t->state[0].font[1], al_get_fallback_font(t->state[0].font[0]));
    EXPECT_EQ(nullptr, al_get_fallback_font(t->state[0].font[1]));
    EXPECT_EQ(qvgui_find_resource((dir + "/font.ttf").c_str(), 12)->data, t->state[3].font[0]);
    qvgui_destroy_theme(t);
}

TEST_F(ThemeTest, FailedReloadKeepsTheRecord)
{
    QVGUI_THEME *t = load("[Default]\nbitmap 0 = frame.png\n");
    ASSERT_NE(nullptr, t);
    qvgui_unload_resources(nullptr, false);
    // With frame.png deleted the reload reports failure but keeps the record, still marked
    // unloaded, and refuses to hand it to a new slot. The builtin font record still reloads its
    // data.
    ASSERT_EQ(0, std::remove((dir + "/frame.png").c_str()));
    EXPECT_FALSE(qvgui_reload_resources(nullptr));
    QVGUI_RESOURCE *frame = qvgui_find_resource((dir + "/frame.png").c_str(), 0);
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(frame->unloaded);
    NINE_PATCH_BITMAP *slot = nullptr;
    EXPECT_FALSE(qvgui_load_bitmap(&slot, (dir + "/frame.png").c_str())) << "an unloaded resource is not handed out";
    EXPECT_NE(nullptr, qvgui_find_resource("", 0)->data);
    qvgui_destroy_theme(t);
}

TEST(Toolkit, InitExitAndEventSource)
{
    // qvgui_init succeeds once and fails on a second call until qvgui_exit clears the mark. Exit
    // destroys the default theme and every record, and the slot loaded before exit is then removed
    // from the table by hand. The event source is the same object on every call.
    EXPECT_TRUE(qvgui_init());
    EXPECT_FALSE(qvgui_init());
    ASSERT_NE(nullptr, qvgui_get_default_theme());
    ALLEGRO_FONT *slot = nullptr;
    ASSERT_TRUE(qvgui_load_font(&slot, nullptr, 0));
    qvgui_exit();
    EXPECT_EQ(nullptr, qvgui_get_default_theme_if_made());
    EXPECT_EQ(0, qvgui_resources);
    qvgui_remove_font_reference(&slot);
    EXPECT_TRUE(qvgui_init()) << "exit cleared the mark";
    ALLEGRO_EVENT_SOURCE *source = qvgui_get_event_source();
    EXPECT_EQ(source, qvgui_get_event_source());
    qvgui_exit();
}
