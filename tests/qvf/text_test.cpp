// Measuring, wrapping and drawing text, on a font of solid boxes so every
// position can be checked to the pixel.
#include "qvf/text.h"
#include "qvf_fixtures.h"

#include <gtest/gtest.h>

class BoxText : public ::testing::Test {
protected:
    void SetUp() override { font = make_box_font(6, 8, 0.0f); }
    void TearDown() override { qvf_destroy_font(font); }
    QVF_FONT *font = nullptr;
};

TEST_F(BoxText, WidthAndLineHeightFormulas)
{
    // Width is two plus six per glyph, so the empty string still measures 2; line height is the
    // 8-pixel glyph height.
    EXPECT_FLOAT_EQ(qvf_get_text_width(font, "abc"), 2 + 3 * 6);
    EXPECT_FLOAT_EQ(qvf_get_text_width(font, ""), 2);
    EXPECT_FLOAT_EQ(qvf_get_font_line_height(font), 8);
    // Adjust takes one pixel off each glyph's advance and two off the line height, then scale
    // applies. "abc" is 2 + 3 × 5 × 0.5 = 9.5 and the height (8 - 2) × 0.5 = 3; the constant 2 of
    // the width is not scaled.
    font->adjust = 1.0f;
    font->scale = 0.5f;
    EXPECT_FLOAT_EQ(qvf_get_text_width(font, "abc"), 2 + 3 * (6 - 1) * 0.5f);
    EXPECT_FLOAT_EQ(qvf_get_font_line_height(font), (8 - 2) * 0.5f);
}

TEST_F(BoxText, LeftAlignedTextStartsAtXMinusTheAdjust)
{
    struct Case {
        float adjust, scale;
        int left, right, top;
    };
    // Two glyphs of 6 x 8 at (40, 20): each drawn at bitmap size times scale,
    // the pen moving by (width - adjust) times scale.
    const Case cases[] = {{0.0f, 1.0f, 40, 40 + 12 - 1, 20},
                          {1.0f, 1.0f, 39, 39 + 5 + 6 - 1, 19},
                          {1.0f, 0.5f, 39, 44, 19}}; // 39.5 + 2.5 + 3 = 45
    for (const Case &c : cases) {
        // A new canvas for each case, so the extents below come from this one draw only.
        TestCanvas canvas;
        font->adjust = c.adjust;
        font->scale = c.scale;
        // The arguments after y are, in order, an unused 0 here, the wrap width (0 means no
        // wrapping), the tab and the flags.
        qvf_draw_text(font, al_map_rgba(255, 255, 255, 255), 40, 20, 0, 0, 0, 0, "ab");
        // The adjust moves the start both left and up, so at adjust 1 the first box begins at (39,
        // 19) rather than (40, 20).
        EXPECT_EQ(canvas.leftmost(), c.left) << c.adjust << " " << c.scale;
        EXPECT_EQ(canvas.rightmost(), c.right) << c.adjust << " " << c.scale;
        EXPECT_EQ(canvas.topmost(), c.top) << c.adjust << " " << c.scale;
    }
}

TEST_F(BoxText, CentredAndRightAlignedText)
{
    // With adjust 1 each glyph advances 5, so "ab" measures 2 + 10 = 12 and the expected left
    // edges below are exact.
    font->adjust = 1.0f;
    const float width = qvf_get_text_width(font, "ab"); // 2 + 2 * 5 = 12
    ASSERT_FLOAT_EQ(width, 12);
    struct Case {
        int flags;
        int left;
    };
    // Starting from x - adjust = 99, centring takes off half the width (6) and right alignment the
    // whole width (12). With both flags set, centring wins. No flag leaves the text at 99.
    const Case cases[] = {{QVF_FONT_ALIGN_CENTER, 100 - 1 - 6},
                          {QVF_FONT_ALIGN_RIGHT, 100 - 1 - 12},
                          {QVF_FONT_ALIGN_CENTER | QVF_FONT_ALIGN_RIGHT, 100 - 1 - 6},
                          {0, 100 - 1}};
    for (const Case &c : cases) {
        TestCanvas canvas;
        qvf_draw_text(font, al_map_rgba(255, 255, 255, 255), 100, 50, 0, 0, 0, c.flags, "ab");
        EXPECT_EQ(canvas.leftmost(), c.left) << c.flags;
    }
}

TEST_F(BoxText, TintGivesTheTextItsColour)
{
    TestCanvas canvas;
    qvf_draw_text(font, al_map_rgba(255, 0, 0, 255), 10, 10, 0, 0, 0, 0, "x");
    // (12, 12) lies inside the 6 × 8 box drawn at (10, 10), so the pixel carries exactly the tint.
    EXPECT_EQ(canvas.at(12, 12), (TestRGBA{255, 0, 0, 255}));
}

TEST_F(BoxText, EmptyTextDrawsNothing)
{
    TestCanvas canvas;
    qvf_draw_text(font, al_map_rgba(255, 255, 255, 255), 10, 10, 0, 0, 0, 0, "");
    // The second call has a wrap width, so the empty string goes through the wrapping path as
    // well; leftmost() of -1 means no pixel was touched.
    qvf_draw_text(font, al_map_rgba(255, 255, 255, 255), 10, 10, 0, 50, 0, 0, "");
    EXPECT_EQ(canvas.leftmost(), -1);
}

TEST_F(BoxText, NewlineWithoutWrappingIsSkipped)
{
    TestCanvas canvas;
    qvf_draw_text(font, al_map_rgba(255, 255, 255, 255), 10, 10, 0, 0, 0, 0, "a\nb");
    EXPECT_EQ(canvas.leftmost(), 10);
    EXPECT_EQ(canvas.rightmost(), 10 + 12 - 1) << "b follows a directly";
    EXPECT_EQ(canvas.at(14, 20).a, 0) << "nothing on a second line";
}

TEST_F(BoxText, FormattedText)
{
    TestCanvas canvas;
    qvf_draw_textf(font, al_map_rgba(255, 255, 255, 255), 0, 0, 0, 0, 0, 0, "%d%s", 42, "!");
    // "%d%s" with 42 and "!" gives three glyphs from x = 0, so the rightmost column is 17.
    EXPECT_EQ(canvas.rightmost(), 3 * 6 - 1);
}

TEST_F(BoxText, WrapsThreeWordsIntoTwoLinesWithHangingIndent)
{
    // "aa bb " is 2 + 36 = 38 wide, "aa bb c" 44: a width of 40 holds two words.
    QVF_TEXT_LINE_DATA data;
    qvf_create_text_line_data(&data, font, 40, 7, "aa bb cc");
    ASSERT_EQ(data.lines, 2);
    // The space at the break is dropped, so the first line is "aa bb" with no trailing space.
    EXPECT_STREQ(data.line[0], "aa bb");
    EXPECT_STREQ(data.line[1], "cc");
    EXPECT_EQ(data.tab, 7);
    EXPECT_EQ(data.font, font);

    TestCanvas canvas;
    qvf_draw_text(font, al_map_rgba(255, 255, 255, 255), 20, 30, 0, 40, 7, 0, "aa bb cc");
    // The second line starts at y + 8 (one line height), and at x + tab = 27. Column 26 is
    // therefore empty and column 27 filled. "cc" ends at 38, so "aa bb" (20 to 49) sets the
    // rightmost pixel.
    EXPECT_EQ(canvas.at(20, 30).a, 255) << "first line at x";
    EXPECT_EQ(canvas.at(20, 38).a, 0);
    EXPECT_EQ(canvas.at(27, 38).a, 255) << "second line at x + tab, one line lower";
    EXPECT_EQ(canvas.at(26, 38).a, 0);
    EXPECT_EQ(canvas.rightmost(), 20 + 30 - 1) << "\"aa bb\"";
}

TEST_F(BoxText, WrappedTextIgnoresAlignment)
{
    TestCanvas canvas;
    qvf_draw_text(font, al_map_rgba(255, 255, 255, 255), 60, 30, 0, 40, 0, QVF_FONT_ALIGN_RIGHT,
                  "aa bb cc");
    // With a wrap width the right-align flag has no effect, and the text still starts at x = 60.
    EXPECT_EQ(canvas.leftmost(), 60);
}

TEST_F(BoxText, LaterLinesHaveTheWidthLessTheTab)
{
    QVF_TEXT_LINE_DATA data;
    // Every line holds "aa bb" at 40, but later lines only have 40 - 12.
    qvf_create_text_line_data(&data, font, 40, 12, "aa bb cc dd ee");
    // Later lines have 28: "cc " measures 20 and "cc d" 26, but "cc dd" measures 32, so each later
    // line holds one word.
    ASSERT_EQ(data.lines, 4);
    EXPECT_STREQ(data.line[0], "aa bb");
    EXPECT_STREQ(data.line[1], "cc");
    EXPECT_STREQ(data.line[2], "dd");
    EXPECT_STREQ(data.line[3], "ee");
}

TEST_F(BoxText, NewlineEndsALineAndStaysInIt)
{
    QVF_TEXT_LINE_DATA data;
    qvf_create_text_line_data(&data, font, 1000, 0, "one\ntwo");
    ASSERT_EQ(data.lines, 2);
    // The newline stays as the last character of the line it ends. An empty string yields no lines
    // at all.
    EXPECT_STREQ(data.line[0], "one\n");
    EXPECT_STREQ(data.line[1], "two");
    qvf_create_text_line_data(&data, font, 1000, 0, "");
    EXPECT_EQ(data.lines, 0);
}

TEST_F(BoxText, OverlongWordIsCutAndWrappingEnds)
{
    QVF_TEXT_LINE_DATA data;
    const std::string word(20, 'w');
    // Six glyphs (38) fit in 40, seven (44) do not.
    qvf_create_text_line_data(&data, font, 40, 0, word.c_str());
    std::string joined;
    for (int i = 0; i < data.lines; i++) {
        // No space to break at, so the word is cut into pieces of at most six glyphs: 6 + 6 + 6 +
        // 2 = 20 characters in four lines, with none lost or repeated.
        EXPECT_LE(strlen(data.line[i]), 6u) << i;
        joined += data.line[i];
    }
    EXPECT_EQ(joined, word);
    EXPECT_EQ(data.lines, 4);
}

TEST_F(BoxText, WrappingStaysWithinTheRecordCapacity)
{
    struct Case {
        const char *what;
        std::string text;
        float width;
        float tab;
    };
    std::string spaced;
    for (int i = 0; i < 3000; i++)
        spaced += "ab ";
    // Each case pushes one limit: widths too narrow for a glyph, a tab larger than the width,
    // thousands of words, lines far over the length limit, only newlines, and only spaces. Every
    // case must still give at least one line and stay within both capacity constants.
    const Case cases[] = {
        {"narrower than one glyph", std::string(5000, 'x'), 1, 0},
        {"tab wider than the width", spaced, 40, 100},
        {"many words", spaced, 40, 0},
        {"one endless line", std::string(5000, 'y'), 1e9f, 0},
        {"many newlines", std::string(500, '\n'), 40, 0},
        {"spaces only", std::string(5000, ' '), 20, 0},
    };
    for (const Case &c : cases) {
        QVF_TEXT_LINE_DATA data;
        qvf_create_text_line_data(&data, font, c.width, c.tab, c.text.c_str());
        EXPECT_GT(data.lines, 0) << c.what;
        EXPECT_LE(data.lines, QVF_TEXT_MAX_LINES) << c.what;
        for (int i = 0; i < data.lines; i++)
            EXPECT_LE(strlen(data.line[i]), static_cast<size_t>(QVF_TEXT_MAX_LINE_LENGTH)) << c.what;
    }
    // A long line with room enough is kept whole, 255 characters at a time.
    QVF_TEXT_LINE_DATA data;
    const std::string long_line(600, 'z');
    // With a width of 1e9 nothing wraps by measure. The 600 characters still split at the
    // 255-character line limit: 255 + 255 + 90, three lines.
    qvf_create_text_line_data(&data, font, 1e9f, 0, long_line.c_str());
    ASSERT_EQ(data.lines, 3);
    EXPECT_EQ(strlen(data.line[0]), 255u);
    EXPECT_EQ(strlen(data.line[2]), 600u - 510u);
}

TEST_F(BoxText, DrawTextLinesPlacesEveryLine)
{
    QVF_TEXT_LINE_DATA data;
    // Later lines have 40 - 10 = 30, and "cc dd" measures 32, so the lines are "aa bb", "cc" and
    // "dd".
    qvf_create_text_line_data(&data, font, 40, 10, "aa bb cc dd");
    ASSERT_EQ(data.lines, 3);
    TestCanvas canvas;
    qvf_draw_text_lines(&data, al_map_rgba(255, 255, 255, 255), 10, 10, 0);
    // Lines fall at y = 10, 18 and 26. The first starts at x = 10 and the later ones at 10 + tab =
    // 20. Column 19 is empty on the second line, and y = 34, where a fourth line would be, stays
    // empty.
    EXPECT_EQ(canvas.at(10, 10).a, 255);
    EXPECT_EQ(canvas.at(20, 18).a, 255);
    EXPECT_EQ(canvas.at(19, 18).a, 0);
    EXPECT_EQ(canvas.at(20, 26).a, 255);
    EXPECT_EQ(canvas.at(20, 34).a, 0);
}
