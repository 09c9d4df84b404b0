// The editor's theme files load completely: their nine-patches, their
// TrueType font and colours, with sizes that suit the dialogs built on them;
// the list and toggle themes carry scroll bar bitmaps, and the toggle theme's
// checked, pointed-at and disabled boxes look different.
#include "qvgui/qvgui.h"

#include "support/test_support.h"

#include <allegro5/allegro_font.h>
#include <gtest/gtest.h>

#include <string>

namespace {

class ShippedThemeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (QVGUI_THEME *t = qvgui_get_default_theme_if_made())
            qvgui_destroy_theme(t);
        qvgui_unload_resources(nullptr, true);
    }

    static QVGUI_THEME *load(const char *name)
    {
        return qvgui_load_theme((test_data_dir() + "/" + name).c_str(), 0);
    }

    static bool same(ALLEGRO_COLOR a, ALLEGRO_COLOR b)
    {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }

    static bool white(ALLEGRO_COLOR c) { return same(c, al_map_rgb(255, 255, 255)); }
};

} // namespace

TEST_F(ShippedThemeTest, AllThreeLoadWithTheirOwnLooks)
{
    QVGUI_THEME *box = load("box_theme.ini");
    QVGUI_THEME *button = load("button_theme.ini");
    QVGUI_THEME *field = load("listbox_theme.ini");
    ASSERT_NE(nullptr, box);
    ASSERT_NE(nullptr, button);
    ASSERT_NE(nullptr, field);
    QVGUI_THEME *base = qvgui_get_default_theme();

    for (QVGUI_THEME *t : {box, button, field}) {
        ASSERT_NE(nullptr, t->state[0].bitmap[0]);
        EXPECT_NE(base->own_bitmap, t->state[0].bitmap[0]) << "its own nine-patch, not the default frame";
        ALLEGRO_COLOR white = t->state[0].color[1];
        EXPECT_FLOAT_EQ(1.0f, white.r) << "nine-patches are drawn untinted";
        EXPECT_FLOAT_EQ(1.0f, white.b);
    }

    // Labels and fields use the shipped TrueType font; the builtin one is
    // only the default theme's.
    for (QVGUI_THEME *t : {button, field}) {
        ASSERT_NE(nullptr, t->state[0].font[0]);
        EXPECT_NE(base->state[0].font[0], t->state[0].font[0]);
    }
    EXPECT_EQ(button->state[0].font[0], field->state[0].font[0]) << "one shared font resource";
    int lh = al_get_font_line_height(button->state[0].font[0]);
    EXPECT_GE(lh, 14);
    EXPECT_LE(lh, 24);

    // The text field is exactly one line high: its frame must fit.
    EXPECT_LE(get_nine_patch_bitmap_min_height(field->state[0].bitmap[0]), lh);
    // Buttons are 32 pixels high and at least 50 wide.
    for (int s : {QVGUI_THEME_STATE_NORMAL, QVGUI_THEME_STATE_FOCUS, QVGUI_THEME_STATE_SELECTED}) {
        ASSERT_NE(nullptr, button->state[s].bitmap[0]);
        EXPECT_LE(get_nine_patch_bitmap_min_height(button->state[s].bitmap[0]), 32);
        EXPECT_LE(get_nine_patch_bitmap_min_width(button->state[s].bitmap[0]), 50);
    }
    EXPECT_NE(button->state[0].bitmap[0], button->state[1].bitmap[0]) << "focus has its own look";
    EXPECT_NE(button->state[0].bitmap[0], button->state[2].bitmap[0]) << "so has a held button";

    // Disabled text is lighter than normal text.
    ALLEGRO_COLOR normal = button->state[QVGUI_THEME_STATE_NORMAL].color[0];
    ALLEGRO_COLOR disabled = button->state[QVGUI_THEME_STATE_DISABLED].color[0];
    EXPECT_GT(disabled.r + disabled.g + disabled.b, normal.r + normal.g + normal.b);

    qvgui_destroy_theme(box);
    qvgui_destroy_theme(button);
    qvgui_destroy_theme(field);
}

TEST_F(ShippedThemeTest, ScrollBarsHaveATrackAndAnUntintedHandle)
{
    for (const char *name : {"listbox_theme.ini", "toggle_theme.ini"}) {
        QVGUI_THEME *t = load(name);
        ASSERT_NE(nullptr, t) << name;
        const QVGUI_THEME_STATE &normal = t->state[QVGUI_THEME_STATE_NORMAL];
        const QVGUI_THEME_STATE &highlight = t->state[QVGUI_THEME_STATE_HIGHLIGHT];
        ASSERT_NE(nullptr, normal.bitmap[2]) << name;
        ASSERT_NE(nullptr, normal.bitmap[3]) << name;
        EXPECT_NE(normal.bitmap[2], normal.bitmap[3]) << name;
        EXPECT_TRUE(white(highlight.color[0])) << name << ": the handle keeps its own colours";
        // A handle fits a scroll bar 16 wide and is shorter than a list row.
        EXPECT_LE(get_nine_patch_bitmap_min_width(normal.bitmap[3]), 16) << name;
        EXPECT_LE(get_nine_patch_bitmap_min_height(normal.bitmap[3]), 16) << name;
        EXPECT_LE(get_nine_patch_bitmap_min_width(normal.bitmap[2]), 16) << name;
        ASSERT_NE(nullptr, normal.font[0]) << name;
        qvgui_destroy_theme(t);
    }
}

TEST_F(ShippedThemeTest, CheckBoxStatesLookDifferent)
{
    QVGUI_THEME *t = load("toggle_theme.ini");
    ASSERT_NE(nullptr, t);
    ALLEGRO_COLOR unchecked = t->state[QVGUI_THEME_STATE_NORMAL].color[1];
    ALLEGRO_COLOR checked = t->state[QVGUI_THEME_STATE_SELECTED].color[1];
    ALLEGRO_COLOR pointed = t->state[QVGUI_THEME_STATE_FOCUS].color[1];
    ALLEGRO_COLOR pointed_checked = t->state[QVGUI_THEME_STATE_HIGHLIGHT].color[1];
    ALLEGRO_COLOR disabled = t->state[QVGUI_THEME_STATE_DISABLED].color[1];
    ALLEGRO_COLOR all[] = {unchecked, checked, pointed, pointed_checked, disabled};
    for (int i = 0; i < 5; i++)
        for (int j = i + 1; j < 5; j++)
            EXPECT_FALSE(same(all[i], all[j])) << i << " and " << j;
    // Radio buttons mark the selection in the text colour on the paper.
    EXPECT_FALSE(same(t->state[QVGUI_THEME_STATE_NORMAL].color[0], unchecked));
    ASSERT_NE(nullptr, t->state[QVGUI_THEME_STATE_NORMAL].bitmap[0]);
    qvgui_destroy_theme(t);
}
