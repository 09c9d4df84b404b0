// The themes the list, slider, check box and radio button elements draw
// with: scroll bar bitmaps in the list theme, and a toggle theme whose
// checked, pointed-at and disabled boxes look different.
#include "qvgui/qvgui.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

class ShippedToggleThemeTest : public ::testing::Test {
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

TEST_F(ShippedToggleThemeTest, ScrollBarsHaveATrackAndAnUntintedHandle)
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

TEST_F(ShippedToggleThemeTest, CheckBoxStatesLookDifferent)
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
