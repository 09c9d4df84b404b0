// PNG files of the kinds found in the wild (tests/editor/png_cases, made by
// tools/make_png_cases.py with the pixels each must load as): gamma chunks
// change nothing, every colour type and depth loads as stored, and a file
// whose chunks claim more bytes than it holds is refused before anything is
// decoded, costing no memory.
#include "editor/picture/avatar.h"
#include "editor/picture/image_files.h"
#include "qvf/animation.h"
#include "qvf/animation_file.h"
#include "support/run_program.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct PngCase {
    std::string name;
    int width = 0, height = 0;
    bool loads = false;
    std::string pixels; // RGBA rows, for a case that loads
};

std::string cases_dir()
{
    return test_source_dir() + "/tests/editor/png_cases";
}

std::vector<PngCase> png_cases()
{
    std::vector<PngCase> cases;
    std::ifstream list(cases_dir() + "/cases.txt");
    PngCase c;
    std::string what;
    while (list >> c.name >> c.width >> c.height >> what) {
        c.loads = what == "load";
        c.pixels = c.loads ? test_read_file(cases_dir() + "/" + c.name + ".rgba") : std::string();
        cases.push_back(c);
    }
    return cases;
}

// The pixels of columns 0 to `columns` - 1 of the expected image, as RGBA
// rows.
std::string expected_columns(const PngCase &c, int columns)
{
    std::string out;
    for (int y = 0; y < c.height; y++)
        out += c.pixels.substr(static_cast<size_t>(y * c.width) * 4, static_cast<size_t>(columns) * 4);
    return out;
}

std::string pixels_of(ALLEGRO_BITMAP *bitmap)
{
    std::string out;
    for (int y = 0; y < al_get_bitmap_height(bitmap); y++)
        for (int x = 0; x < al_get_bitmap_width(bitmap); x++) {
            const TestRGBA p = test_pixel(bitmap, x, y);
            out += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)};
        }
    return out;
}

// How many pixels differ, and by how much at most in any channel.
std::string difference(const std::string &got, const std::string &want)
{
    if (got.size() != want.size())
        return "sizes differ: " + std::to_string(got.size()) + " and " + std::to_string(want.size()) + " bytes";
    int pixels = 0, most = 0;
    for (size_t i = 0; i < got.size(); i += 4) {
        bool differs = false;
        for (size_t k = i; k < i + 4; k++) {
            const int d = std::abs(static_cast<unsigned char>(got[k]) - static_cast<unsigned char>(want[k]));
            differs = differs || d != 0;
            most = std::max(most, d);
        }
        pixels += differs;
    }
    return std::to_string(pixels) + " pixels differ, by up to " + std::to_string(most) + " levels";
}

class PngFiles : public testing::Test {
protected:
    std::vector<PngCase> cases;
    void SetUp() override
    {
        cases = png_cases();
        ASSERT_GE(cases.size(), 20u) << "tests/editor/png_cases/cases.txt lists the cases";
        int gamma_cases = 0;
        for (const PngCase &c : cases)
            gamma_cases += c.name.find("gamma_1_") != std::string::npos;
        ASSERT_GE(gamma_cases, 8);
    }
};

// The image of every case as pello_load_avatar loads it, with the editor's
// setting and bitmap flags.
TEST_F(PngFiles, AvatarsLoadWithTheStoredPixelsOrAreRefused)
{
    app_load_pixels_as_stored();
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    for (const PngCase &c : cases) {
        PELLO_AVATAR *avatar = pello_load_avatar((cases_dir() + "/" + c.name + ".png").c_str(), nullptr);
        EXPECT_EQ(avatar != nullptr, c.loads) << c.name;
        if (!avatar)
            continue;
        ALLEGRO_BITMAP *image = avatar->source->bitmaps->bitmap[0];
        EXPECT_EQ(al_get_bitmap_width(image), c.width) << c.name;
        const std::string got = pixels_of(image);
        EXPECT_TRUE(got == c.pixels) << c.name << ": " << difference(got, c.pixels);
        pello_destroy_avatar(avatar);
    }
    al_restore_state(&state);
}

// Allegro's PNG reader does correct gamma unless told not to: the files
// above would load changed, so the setting is what keeps them.
TEST_F(PngFiles, WithoutTheSettingGammaFilesLoadChanged)
{
    ALLEGRO_CONFIG *config = al_get_system_config();
    ASSERT_NE(config, nullptr);
    al_remove_config_key(config, "image", "png_screen_gamma");
    int changed = 0;
    for (const PngCase &c : cases) {
        if (!c.loads || c.name.find("gamma_1_") == std::string::npos)
            continue;
        ALLEGRO_BITMAP *image = al_load_bitmap((cases_dir() + "/" + c.name + ".png").c_str());
        ASSERT_NE(image, nullptr) << c.name;
        changed += pixels_of(image) != c.pixels;
        al_destroy_bitmap(image);
    }
    app_load_pixels_as_stored();
    EXPECT_GE(changed, 6);
}

// The built program's --make_preview over every case, with and without a
// SCREEN_GAMMA in the environment: the preview holds the Normal face as
// stored, a refused file writes nothing, and no file costs more than a few
// MiB over the smallest run.
TEST_F(PngFiles, MakePreviewKeepsThePixelsAndRefusesCheaply)
{
    const std::string dir = test_make_temp_dir("png-cases"), home = test_make_temp_dir("png-cases-home");
    ASSERT_FALSE(dir.empty());
    ASSERT_FALSE(home.empty());
    // The preview is read back as the game reads it: straight alpha.
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    long least = -1, most_refused = -1, most_loaded = -1;
    std::string heaviest;
    for (const char *gamma : {"SCREEN_GAMMA", "SCREEN_GAMMA=1.7"}) {
        for (const PngCase &c : cases) {
            const std::string png = c.name + ".png", qva = c.name + ".qva";
            ASSERT_TRUE(test_write_file(dir + "/" + png, test_read_file(cases_dir() + "/" + png)));
            remove((dir + "/" + qva).c_str());
            const TestRun run = test_run_editor({"--make_preview", png}, dir, home, 30, {gamma});
            EXPECT_EQ(run.status, c.loads ? 0 : 1) << c.name << " " << run.output;
            ASSERT_GT(run.peak_rss_kib, 0);
            least = least < 0 ? run.peak_rss_kib : std::min(least, run.peak_rss_kib);
            long &most = c.loads ? most_loaded : most_refused;
            if (run.peak_rss_kib > most) {
                most = run.peak_rss_kib;
                if (!c.loads)
                    heaviest = c.name;
            }
            QVF_ANIMATION *preview = qvf_load_animation((dir + "/" + qva).c_str());
            EXPECT_EQ(preview != nullptr, c.loads) << c.name;
            if (!preview)
                continue;
            ALLEGRO_BITMAP *face = preview->bitmaps->bitmap[0];
            const std::string want = expected_columns(c, c.width / 4);
            const std::string got = pixels_of(face);
            EXPECT_TRUE(got == want) << c.name << " (" << gamma << "): " << difference(got, want);
            qvf_destroy_animation(preview);
        }
    }
    al_restore_state(&state);
    // A few MiB above the smallest run; AddressSanitizer's quarantine keeps
    // freed memory and adds its own, so it gets more room. A file decoded
    // as its chunks claim would still cost hundreds of MiB.
#if defined(__SANITIZE_ADDRESS__)
    const long margin = 16384;
#else
    const long margin = 4096;
#endif
    printf("peak memory of --make_preview: smallest run %ld KiB, most for a loaded file %ld KiB, most for a "
           "refused file %ld KiB (%s); limit: smallest + %ld KiB\n",
           least, most_loaded, most_refused, heaviest.c_str(), margin);
    EXPECT_LE(most_refused, least + margin) << heaviest;
    EXPECT_LE(most_loaded, least + margin);
}

}  // namespace
