// Glyph-sheet fonts: generation from the TrueType font with and without
// outline, page growth, saving and loading the sheet with its side file, and
// bitmap fonts grabbed from a recoloured image.
#include "qvf/font.h"
#include "qvf/record.h"
#include "qvf/resource.h"
#include "qvf/text.h"
#include "qvf_fixtures.h"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>

namespace {

std::string ttf_name() { return test_data_dir() + "/Signpgsc.ttf"; }

// True only when every glyph has a bitmap and its rectangle lies within the page, with no negative
// place or size. For example, x = 500 with width 20 on a 512-wide page fails, since 520 > 512.
bool glyphs_on_page(const QVF_FONT *font)
{
    const int pw = al_get_bitmap_width(font->page), ph = al_get_bitmap_height(font->page);
    for (const QVF_FONT_GLYPH &g : font->glyph) {
        if (!g.bitmap || g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || g.x + g.width > pw ||
            g.y + g.height > ph)
            return false;
    }
    return true;
}

} // namespace

// The three fonts are made once and shared by every test in the suite, so a test that changes one,
// as the scale test does, must set it back. ttf is the same TrueType file loaded directly at 32
// pixels and serves as the reference for sizes.
class GeneratedFont : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        outlined = qvf_generate_font(ttf_name().c_str(), 32, QVF_FONT_OUTLINE);
        plain = qvf_generate_font(ttf_name().c_str(), 32, 0);
        ttf = al_load_ttf_font(ttf_name().c_str(), 32, 0);
    }
    static void TearDownTestSuite()
    {
        qvf_destroy_font(outlined);
        qvf_destroy_font(plain);
        al_destroy_font(ttf);
        outlined = plain = nullptr;
        ttf = nullptr;
    }
    static QVF_FONT *outlined, *plain;
    static ALLEGRO_FONT *ttf;
};
QVF_FONT *GeneratedFont::outlined = nullptr;
QVF_FONT *GeneratedFont::plain = nullptr;
ALLEGRO_FONT *GeneratedFont::ttf = nullptr;

// An outlined glyph is the text's width and the line height plus 2, and its bitmap is a sub-bitmap
// of the shared page, sized to the glyph.
TEST_F(GeneratedFont, OutlinedGlyphsAreTwoPixelsLargerThanTheText)
{
    ASSERT_NE(outlined, nullptr);
    ASSERT_NE(ttf, nullptr);
    EXPECT_EQ(outlined->adjust, 1.0f);
    EXPECT_EQ(outlined->scale, 1.0f);
    const int lh = al_get_font_line_height(ttf);
    for (const char *s : {"A", "m", "0", " "}) {
        const QVF_FONT_GLYPH &g = outlined->glyph[static_cast<unsigned char>(s[0])];
        EXPECT_EQ(g.width, al_get_text_width(ttf, s) + 2) << s;
        EXPECT_EQ(g.height, lh + 2) << s;
        EXPECT_EQ(al_get_bitmap_width(g.bitmap), g.width);
        EXPECT_EQ(al_get_parent_bitmap(g.bitmap), outlined->page);
    }
    EXPECT_TRUE(glyphs_on_page(outlined));
}

// Without outline, a glyph is one pixel smaller than the text width and line height, and codes 0
// and 200 get width 0.
TEST_F(GeneratedFont, PlainGlyphsAreOnePixelSmallerAndNeverNegative)
{
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->adjust, 0.0f);
    const int lh = al_get_font_line_height(ttf);
    EXPECT_EQ(plain->glyph['A'].width, al_get_text_width(ttf, "A") - 1);
    EXPECT_EQ(plain->glyph['A'].height, lh - 1);
    // Codes with nothing to draw get an empty glyph, not a negative one.
    EXPECT_EQ(plain->glyph[0].width, 0);
    EXPECT_EQ(plain->glyph[200].width, 0);
    EXPECT_TRUE(glyphs_on_page(plain));
}

// Counts opaque white pixels and mostly opaque black ones in 'I'. More than 20 of each shows that
// both the text and the outline were drawn, and column 0 must never be pure white.
TEST_F(GeneratedFont, GlyphsAreWhiteWithABlackOutline)
{
    ALLEGRO_BITMAP *b = outlined->glyph['I'].bitmap;
    int white = 0, black = 0;
    for (int y = 0; y < al_get_bitmap_height(b); y++) {
        for (int x = 0; x < al_get_bitmap_width(b); x++) {
            TestRGBA p = test_pixel(b, x, y);
            if (p.a == 255 && p.r == 255 && p.g == 255)
                white++;
            if (p.a > 128 && p.r == 0 && p.g == 0)
                black++;
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(black, 20);
    // Edges of the glyph box stay clear of the white text.
    for (int y = 0; y < al_get_bitmap_height(b); y++)
        EXPECT_FALSE(test_pixel(b, 0, y) == (TestRGBA{255, 255, 255, 255})) << y;
}

// Code 179 is drawn as "3" from the same font at 16 pixels, half of 32, so its size is that "3"
// plus 2. Code 180 has width 2, the outline margin around an empty box.
TEST_F(GeneratedFont, SuperscriptThreeFallsBackToAHalfSizeThree)
{
    ALLEGRO_FONT *half = al_load_ttf_font(ttf_name().c_str(), 16, 0);
    ASSERT_NE(half, nullptr);
    const QVF_FONT_GLYPH &g = outlined->glyph[179];
    EXPECT_EQ(g.width, al_get_text_width(half, "3") + 2);
    EXPECT_EQ(g.height, al_get_font_line_height(half) + 2);
    // Another code the font cannot draw alone keeps an empty glyph box.
    EXPECT_EQ(outlined->glyph[180].width, 2);
    al_destroy_font(half);
}

TEST_F(GeneratedFont, WidthAndLineHeightFollowTheScale)
{
    const char *text = "Happy";
    float sum = 0;
    for (const char *p = text; *p; p++)
        sum += static_cast<float>(outlined->glyph[static_cast<unsigned char>(*p)].width) - 1.0f;
    outlined->scale = 0.5f;
    EXPECT_FLOAT_EQ(qvf_get_text_width(outlined, text), 2.0f + 0.5f * sum);
    EXPECT_FLOAT_EQ(qvf_get_font_line_height(outlined),
                    (static_cast<float>(outlined->glyph[32].height) - 2.0f) * 0.5f);
    EXPECT_FLOAT_EQ(qvf_get_text_width(outlined, ""), 2.0f);
    outlined->scale = 1.0f;
}

// Glyph 0 at (1, 1) shows that layout restarted from the first code after the sheet grew. The page
// stays square: 256 wide at 10 pixels and at least 1024 at 90.
TEST_F(GeneratedFont, FullSheetGrowsAndIsLaidOutAgainFromCodeZero)
{
    // At 32 pixels the 256 glyphs do not fit on 256 x 256.
    EXPECT_GE(al_get_bitmap_width(outlined->page), 512);
    EXPECT_EQ(al_get_bitmap_width(outlined->page), al_get_bitmap_height(outlined->page));
    EXPECT_EQ(outlined->glyph[0].x, 1);
    EXPECT_EQ(outlined->glyph[0].y, 1);

    QVF_FONT *small = qvf_generate_font(ttf_name().c_str(), 10, QVF_FONT_OUTLINE);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(al_get_bitmap_width(small->page), 256);
    EXPECT_TRUE(glyphs_on_page(small));
    QVF_FONT *big = qvf_generate_font(ttf_name().c_str(), 90, QVF_FONT_OUTLINE);
    ASSERT_NE(big, nullptr);
    EXPECT_GE(al_get_bitmap_width(big->page), 1024);
    EXPECT_TRUE(glyphs_on_page(big));
    qvf_destroy_font(small);
    qvf_destroy_font(big);
}

// Two rectangles are apart when one ends at or before the other starts on either axis. All 32640
// pairs of the 256 glyphs are checked, and the first overlap stops the test.
TEST_F(GeneratedFont, GlyphsDoNotOverlap)
{
    for (int a = 0; a < 256; a++) {
        const QVF_FONT_GLYPH &p = outlined->glyph[a];
        for (int b = a + 1; b < 256; b++) {
            const QVF_FONT_GLYPH &q = outlined->glyph[b];
            bool apart = p.x + p.width <= q.x || q.x + q.width <= p.x ||
                         p.y + p.height <= q.y || q.y + q.height <= p.y;
            ASSERT_TRUE(apart) << a << " and " << b;
        }
    }
}

// A missing TrueType name and a missing image name both give null, and the output must mention
// that the font did not load.
TEST(FontGeneration, MissingSourceGivesNull)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(qvf_generate_font("no-such-font.ttf", 20, 0), nullptr);
    EXPECT_EQ(qvf_generate_font("no-such-font.png", 20, 0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("font did not load"), std::string::npos);
}

// Generated at 14 pixels with outline and saved with scale 0.5, a value other than the default 1,
// so loading must take the scale from the side file.
class SavedFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = test_make_temp_dir("font");
        font = qvf_generate_font(ttf_name().c_str(), 14, QVF_FONT_OUTLINE);
        ASSERT_NE(font, nullptr);
        font->scale = 0.5f;
        ASSERT_TRUE(qvf_save_font(font, (dir + "/sheet.png").c_str()));
    }
    void TearDown() override { qvf_destroy_font(font); }
    std::string dir;
    QVF_FONT *font = nullptr;
};

// The side file sits beside the sheet with the same base name and .ini. Settings are written with
// six decimals, and each glyph section lists x, y, width and height in that order.
TEST_F(SavedFont, SideFileHoldsSettingsAndEveryGlyph)
{
    std::string ini = test_read_file(dir + "/sheet.ini");
    EXPECT_NE(ini.find("[Settings]"), std::string::npos);
    EXPECT_NE(ini.find("adjust=1.000000"), std::string::npos);
    EXPECT_NE(ini.find("scale=0.500000"), std::string::npos);
    EXPECT_NE(ini.find("[glyph 0]"), std::string::npos);
    EXPECT_NE(ini.find("[glyph 255]"), std::string::npos);
    const QVF_FONT_GLYPH &g = font->glyph['A'];
    char expected[128];
    snprintf(expected, sizeof(expected), "[glyph 65]\nx=%d\ny=%d\nwidth=%d\nheight=%d\n", g.x, g.y,
             g.width, g.height);
    EXPECT_NE(ini.find(expected), std::string::npos);
}

// Place, width, settings and height come back exactly. Pixels need only be within 8, which allows
// small colour changes through the image file.
TEST_F(SavedFont, LoadsBackTheSameFont)
{
    QVF_FONT *back = qvf_load_font((dir + "/sheet.png").c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->adjust, font->adjust);
    EXPECT_EQ(back->scale, font->scale);
    for (int c = 0; c < 256; c++) {
        EXPECT_EQ(back->glyph[c].x, font->glyph[c].x) << c;
        EXPECT_EQ(back->glyph[c].width, font->glyph[c].width) << c;
        EXPECT_EQ(al_get_bitmap_height(back->glyph[c].bitmap), font->glyph[c].height) << c;
    }
    EXPECT_TRUE(close_pixels(back->glyph['Q'].bitmap, font->glyph['Q'].bitmap, 8));
    qvf_destroy_font(back);
}

// Each text is the good side file with lines for glyph 66 appended. x = pw - 2 with width 5 ends 3
// pixels past the edge. 99999999999 does not fit an int, and 2147483647 + 2147483647 overflows
// one. Each case must make loading fail.
TEST_F(SavedFont, BadSideFilesGiveNull)
{
    const std::string sheet = dir + "/sheet.png";
    const std::string ini = dir + "/sheet.ini";
    const std::string good = test_read_file(ini);
    const int pw = al_get_bitmap_width(font->page);
    struct Case {
        const char *what;
        std::string text;
    };
    const Case cases[] = {
        {"glyph beyond the right edge", good + "[glyph 66]\nx=" + std::to_string(pw - 2) + "\nwidth=5\n"},
        {"negative place", good + "[glyph 66]\ny=-4\n"},
        {"negative size", good + "[glyph 66]\nheight=-1\n"},
        {"huge size", good + "[glyph 66]\nwidth=99999999999\n"},
        {"overflowing sum", good + "[glyph 66]\nx=2147483647\nwidth=2147483647\n"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(test_write_file(ini, c.text));
        QVF_FONT *f = qvf_load_font(sheet.c_str());
        EXPECT_EQ(f, nullptr) << c.what;
        qvf_destroy_font(f);
    }
    remove(ini.c_str());
    EXPECT_EQ(qvf_load_font(sheet.c_str()), nullptr) << "no side file";
    // The good side file is written back before the sheet is removed, so only the sheet is missing
    // in the last check.
    ASSERT_TRUE(test_write_file(ini, good));
    remove(sheet.c_str());
    EXPECT_EQ(qvf_load_font(sheet.c_str()), nullptr) << "no sheet";
}

// A side file with no [Settings] section gives adjust 0 and scale 1, and a glyph with no section,
// here 'B', gets width 0.
TEST_F(SavedFont, MissingKeysTakeDefaults)
{
    const std::string sheet = dir + "/sheet.png";
    ASSERT_TRUE(test_write_file(dir + "/sheet.ini", "[glyph 65]\nx=1\ny=1\nwidth=3\nheight=4\n"));
    QVF_FONT *f = qvf_load_font(sheet.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->adjust, 0.0f);
    EXPECT_EQ(f->scale, 1.0f);
    EXPECT_EQ(al_get_bitmap_width(f->glyph['A'].bitmap), 3);
    EXPECT_EQ(al_get_bitmap_width(f->glyph['B'].bitmap), 0);
    qvf_destroy_font(f);
}

// The image's glyphs take their grey from the red value and magenta becomes transparent, so
// drawing in white gives (200, 200, 200, 200) on a glyph pixel. '!' is 3 wide and lines are 5
// high.
TEST(BitmapFont, RecolouredImageGivesTintableGreyGlyphs)
{
    std::string dir = test_make_temp_dir("bitmap-font");
    std::string name = write_bitmap_font_image(dir);
    ALLEGRO_FONT *font = qvf_load_bitmap_font(name.c_str());
    ASSERT_NE(font, nullptr) << "the yellow boundaries survived for the grabbing";
    EXPECT_EQ(al_get_text_width(font, "!"), 3);
    EXPECT_EQ(al_get_font_line_height(font), 5);

    TestCanvas canvas(16, 8);
    al_draw_text(font, al_map_rgba(255, 255, 255, 255), 0, 0, 0, "~");
    EXPECT_EQ(canvas.at(1, 2), (TestRGBA{200, 200, 200, 200})) << "grey of its red value";
    EXPECT_EQ(canvas.at(0, 0), (TestRGBA{0, 0, 0, 0})) << "magenta became transparent";
    EXPECT_EQ(canvas.at(2, 4), (TestRGBA{0, 0, 0, 0}));
    al_destroy_font(font);

    // The same image makes a glyph-sheet font, with the new-bitmap settings
    // left as they were.
    const int flags = al_get_new_bitmap_flags();
    // Size 0 with an image name builds the sheet from the image's glyphs. That gives 'A' its 3
    // pixels plus 2 of outline and leaves the new-bitmap flags unchanged.
    QVF_FONT *sheet = qvf_generate_font(name.c_str(), 0, QVF_FONT_OUTLINE);
    EXPECT_EQ(al_get_new_bitmap_flags(), flags);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->glyph['A'].width, 3 + 2);
    qvf_destroy_font(sheet);
    EXPECT_EQ(qvf_load_bitmap_font((dir + "/missing.png").c_str()), nullptr);
}

// A sheet of QVF_RECORD_MAX_SIDE + 1 by 1 with a valid side file is refused, and so is a bitmap
// font image one past the limit, by both the direct loader and the resource handler. The image at
// exactly the limit still loads, so the bound is inclusive.
TEST(FontImages, ImagesPastTheRecordLimitsAreRefusedBeforeDecoding)
{
    // Every file here is small and well formed; only the sizes their
    // headers state are too large to decode.
    std::string dir = test_make_temp_dir("font-limits");
    const std::string sheet = dir + "/wide.png";
    ASSERT_TRUE(test_write_blank_image(sheet, QVF_RECORD_MAX_SIDE + 1, 1));
    ASSERT_TRUE(test_write_file(dir + "/wide.ini", "[Settings]\nscale=1\n"));
    QVF_FONT *font = qvf_load_font(sheet.c_str());
    EXPECT_EQ(font, nullptr) << "glyph sheet";
    qvf_destroy_font(font);

    const std::string image = write_bitmap_font_image(dir, QVF_RECORD_MAX_SIDE + 1);
    ALLEGRO_FONT *bitmap_font = qvf_load_bitmap_font(image.c_str());
    EXPECT_EQ(bitmap_font, nullptr) << "recoloured bitmap font";
    if (bitmap_font)
        al_destroy_font(bitmap_font);
    void *plain = qvf_bitmap_font_resource_handler_proc(nullptr, image.c_str(), 0, 0, 0);
    EXPECT_EQ(plain, nullptr) << "Allegro bitmap font resource";
    if (plain)
        al_destroy_font(static_cast<ALLEGRO_FONT *>(plain));

    // At the limit they still load.
    const std::string fitting = write_bitmap_font_image(dir, QVF_RECORD_MAX_SIDE);
    bitmap_font = qvf_load_bitmap_font(fitting.c_str());
    EXPECT_NE(bitmap_font, nullptr);
    if (bitmap_font)
        al_destroy_font(bitmap_font);
}
