// The mapping of the virtual screen onto the real window, and the display
// keys of settings.ini.
#include "qvf/qvf.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// Replaces the global qvf_config with a new one that holds only the given keys, all in section
// "QVF", and destroys any earlier config first. Each case therefore sees just its own keys, with
// none left over from the previous case or test.
void use_config(const Keys &keys)
{
    if (qvf_config)
        al_destroy_config(qvf_config);
    qvf_config = al_create_config();
    for (const auto &kv : keys)
        al_set_config_value(qvf_config, "QVF", kv.first.c_str(), kv.second.c_str());
}

// One layout case: flags and settings keys as input, the real window size, and the expected offset
// and size of the drawing area in window pixels.
struct TransformCase {
    const char *name;
    int flags;
    Keys keys;
    int real_w, real_h;
    int offset_x, offset_y, width, height;
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const TransformCase &c, std::ostream *os) { *os << c.name; }

class BaseTransform : public testing::TestWithParam<TransformCase> {};

TEST_P(BaseTransform, PlacesTheDrawingArea)
{
    const TransformCase &c = GetParam();
    use_config(c.keys);
    qvf_flags = c.flags;
    // The virtual screen is 408 x 424 in every case, so its aspect ratio r is 424/408, about
    // 1.039.
    qvf_virtual_display_width = 408;
    qvf_virtual_display_height = 424;

    qvf_compute_base_transform(c.real_w, c.real_h);

    EXPECT_EQ(qvf_display_offset_x, c.offset_x);
    EXPECT_EQ(qvf_display_offset_y, c.offset_y);
    EXPECT_EQ(qvf_display_width, c.width);
    EXPECT_EQ(qvf_display_height, c.height);
    // The scales are not listed per case. The drawing scale is the expected size over the virtual
    // size and the mouse scale is its inverse: for pillar_wide, 1039/408 ≈ 2.547 and 408/1039 ≈
    // 0.393.
    EXPECT_FLOAT_EQ(qvf_display_scale_x, static_cast<float>(c.width / 408.0));
    EXPECT_FLOAT_EQ(qvf_display_scale_y, static_cast<float>(c.height / 424.0));
    EXPECT_FLOAT_EQ(qvf_mouse_scale_x, static_cast<float>(408.0 / c.width));
    EXPECT_FLOAT_EQ(qvf_mouse_scale_y, static_cast<float>(424.0 / c.height));
}

// Worked numbers for the expected values. pillar_wide fits the height: 1080 / r = 1039.2 is kept
// as 1039, centred at (1920 - 1039) / 2 = 440.5, kept as 440. letterbox_tall fits the width: 408 *
// r gives 423 and (1000 - 423) / 2 gives 288. fill_wide_crops covers the width: 1920 * r gives
// 1995 and (1080 - 1995) / 2 gives -457, so the area hangs past both window edges. In these cases
// a display_offset key brings in the manual layout, and a size it lacks falls back to the real
// window size.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BaseTransform,
    testing::Values(
        // d equals r: the pillar branch with no bars; scale exactly 2.
        TransformCase{"pillar_exact", QVF_FORCE_ASPECT, {}, 816, 848, 0, 0, 816, 848},
        TransformCase{"pillar_wide", QVF_FORCE_ASPECT, {}, 1920, 1080, 440, 0, 1039, 1080},
        // r as a 32-bit float is a hair below 424/408, so filling crops a row.
        TransformCase{"fill_screen", QVF_FORCE_ASPECT | QVF_FILL_SCREEN, {}, 816, 848, 0, 0, 816, 847},
        TransformCase{"letterbox_tall", QVF_FORCE_ASPECT, {}, 408, 1000, 0, 288, 408, 423},
        TransformCase{"fill_wide_crops", QVF_FORCE_ASPECT | QVF_FILL_SCREEN, {}, 1920, 1080, 0, -457, 1920, 1995},
        TransformCase{"stretched", 0, {}, 1920, 1080, 0, 0, 1920, 1080},
        // Configured sizes only count in the manual layout.
        TransformCase{"sizes_ignored_when_automatic", QVF_FORCE_ASPECT,
                      {{"display_width", "100"}, {"display_height", "50"}}, 816, 848, 0, 0, 816, 848},
        TransformCase{"manual_layout", QVF_FORCE_ASPECT,
                      {{"display_offset_x", "10"}, {"display_width", "500"}, {"display_height", "400"}},
                      1920, 1080, 10, 0, 500, 400},
        TransformCase{"manual_layout_keeps_real_size", 0, {{"display_offset_y", "-5"}}, 700, 600, 0, -5, 700,
                      600}),
    [](const testing::TestParamInfo<TransformCase> &info) { return std::string(info.param.name); });

// expect_allegro is compared with the GTK top-level bit removed, and expect_qvf_bits after masking
// qvf_flags to the five bits named in the test.
struct FlagsCase {
    const char *name;
    int flags;
    Keys keys;
    int expect_allegro;   // Allegro flags, without the GTK top-level bit
    int expect_qvf_bits;  // bits of qvf_flags among fullscreen/resizable/opengl/aspect/fill
};

void PrintTo(const FlagsCase &c, std::ostream *os) { *os << c.name; }

class DisplayFlags : public testing::TestWithParam<FlagsCase> {};

// qvf_flags is zeroed first, so the bits checked afterwards are the ones qvf_choose_display_flags
// set from the caller's flags and the keys.
TEST_P(DisplayFlags, FollowTheConfiguration)
{
    const FlagsCase &c = GetParam();
    use_config(c.keys);
    qvf_flags = 0;
    int allegro = qvf_choose_display_flags(c.flags);
    const int mask = QVF_USE_FULLSCREEN | QVF_RESIZABLE | QVF_USE_OPENGL | QVF_FORCE_ASPECT | QVF_FILL_SCREEN;
    // The GTK top-level bit is stripped here because it is checked on its own and expected in
    // every case.
    EXPECT_EQ(allegro & ~ALLEGRO_GTK_TOPLEVEL_INTERNAL, c.expect_allegro);
    EXPECT_TRUE(allegro & ALLEGRO_GTK_TOPLEVEL_INTERNAL) << "the menu bar needs a GTK top-level window";
    EXPECT_EQ(qvf_flags & mask, c.expect_qvf_bits);
}

// The cases show the precedence between keys. force_window clears fullscreen even when both the
// caller and force_fullscreen ask for it. real_fullscreen picks ALLEGRO_FULLSCREEN over
// ALLEGRO_FULLSCREEN_WINDOW. When force_aspect_ratio is present, it sets QVF_FORCE_ASPECT only for
// the exact text "true", so "false" and "TRUE" both turn it off. force_letterbox drops
// QVF_FILL_SCREEN but keeps the aspect bit.
INSTANTIATE_TEST_SUITE_P(
    Keys, DisplayFlags,
    testing::Values(
        FlagsCase{"plain_window", 0, {}, 0, 0},
        FlagsCase{"caller_fullscreen", QVF_USE_FULLSCREEN, {}, ALLEGRO_FULLSCREEN_WINDOW, QVF_USE_FULLSCREEN},
        FlagsCase{"real_fullscreen", QVF_USE_FULLSCREEN, {{"real_fullscreen", "true"}}, ALLEGRO_FULLSCREEN,
                  QVF_USE_FULLSCREEN},
        FlagsCase{"force_fullscreen", 0, {{"force_fullscreen", "true"}}, ALLEGRO_FULLSCREEN_WINDOW,
                  QVF_USE_FULLSCREEN},
        FlagsCase{"force_window_beats_force_fullscreen", QVF_USE_FULLSCREEN,
                  {{"force_fullscreen", "true"}, {"force_window", "true"}}, 0, 0},
        FlagsCase{"true_is_case_sensitive", 0, {{"force_fullscreen", "TRUE"}}, 0, 0},
        FlagsCase{"resizable", QVF_RESIZABLE, {}, ALLEGRO_RESIZABLE, QVF_RESIZABLE},
        FlagsCase{"force_opengl", 0, {{"force_opengl", "true"}}, ALLEGRO_OPENGL, QVF_USE_OPENGL},
        FlagsCase{"aspect_from_caller", QVF_FORCE_ASPECT, {}, 0, QVF_FORCE_ASPECT},
        FlagsCase{"aspect_turned_off", QVF_FORCE_ASPECT, {{"force_aspect_ratio", "false"}}, 0, 0},
        FlagsCase{"aspect_TRUE_is_false", QVF_FORCE_ASPECT, {{"force_aspect_ratio", "TRUE"}}, 0, 0},
        FlagsCase{"aspect_forced_on", 0, {{"force_aspect_ratio", "true"}}, 0, QVF_FORCE_ASPECT},
        FlagsCase{"fill_screen", QVF_FORCE_ASPECT | QVF_FILL_SCREEN, {}, 0, QVF_FORCE_ASPECT | QVF_FILL_SCREEN},
        FlagsCase{"letterbox_beats_fill", QVF_FORCE_ASPECT | QVF_FILL_SCREEN, {{"force_letterbox", "true"}}, 0,
                  QVF_FORCE_ASPECT}),
    [](const testing::TestParamInfo<FlagsCase> &info) { return std::string(info.param.name); });

// Only the exact lower-case text counts: "TRUE", "True", "1" and an absent key all read as false.
TEST(ConfigTrue, OnlyTheExactTextTrueCounts)
{
    use_config({{"a", "true"}, {"b", "TRUE"}, {"c", "True"}, {"d", "1"}});
    EXPECT_TRUE(qvf_config_is_true("QVF", "a"));
    for (const char *key : {"b", "c", "d", "missing"})
        EXPECT_FALSE(qvf_config_is_true("QVF", key)) << key;
}

} // namespace
