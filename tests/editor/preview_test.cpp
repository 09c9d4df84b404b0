// The --make_preview command: the .qva of the Normal face beside the avatar.
#include "editor/preview.h"

#include "core/palette_loaders.h"
#include "qvf/record.h"
#include "support/run_program.h"
#include "tests/editor/avatar_files.h"

#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>

namespace {

// Checks that `path` is an animation file holding one bitmap, showing the
// Normal face of the test images, and one frame of the face's size.
void expect_normal_face_preview(const std::string &path, bool pcx_colors = false)
{
    ALLEGRO_FILE *f = al_fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path << " was not written";
    char header[12];
    ASSERT_EQ(al_fread(f, header, 12), 12u);
    EXPECT_EQ(memcmp(header, "OCDAS\0\0\0\0\0\0\x01", 12), 0);
    EXPECT_EQ(al_fread16le(f), 1);  // one bitmap
    ALLEGRO_BITMAP *face = qvf_load_bitmap_f(f);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(al_get_bitmap_width(face), 64);
    EXPECT_EQ(al_get_bitmap_height(face), 58);
    if (pcx_colors) {
        EXPECT_EQ(test_pixel(face, 10, 20), (TestRGBA{10, 20, 7, 255}));
    } else {
        TestRGBA want;
        al_unmap_rgba(avatar_test_color(0, 10, 20), &want.r, &want.g, &want.b, &want.a);
        EXPECT_EQ(test_pixel(face, 10, 20), want);
    }
    al_destroy_bitmap(face);
    EXPECT_EQ(al_fread16le(f), 1);  // one frame
    EXPECT_EQ(al_fread16le(f), 0);  // of bitmap 0
    float values[6];
    for (float &v : values)
        v = qvf_fread_float(f);
    EXPECT_EQ(values[3], 64.0f);
    EXPECT_EQ(values[4], 58.0f);
    EXPECT_EQ(al_fread32le(f), 1);  // ticks
    al_fclose(f);
}

class Preview : public testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = test_make_temp_dir("preview");
        ASSERT_FALSE(dir.empty());
        pello_register_resource_loaders();
    }
};

TEST_F(Preview, WritesTheNormalFaceBesideTheAvatar)
{
    ASSERT_TRUE(avatar_write_image(dir + "/face.png", 256, 58));
    ASSERT_TRUE(avatar_write_image(dir + "/other.pda", 256, 58));  // a PNG under another name
    ASSERT_TRUE(test_write_file(dir + "/FACE.PCX", avatar_pcx_bytes(256, 58)));
    ASSERT_TRUE(avatar_write_image(dir + "/bare", 256, 58));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(app_make_preview((dir + "/face.png").c_str()));
    EXPECT_TRUE(app_make_preview((dir + "/other.pda").c_str()));
    EXPECT_TRUE(app_make_preview((dir + "/FACE.PCX").c_str()));
    EXPECT_TRUE(app_make_preview((dir + "/bare").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    expect_normal_face_preview(dir + "/face.qva");
    expect_normal_face_preview(dir + "/other.qva");
    expect_normal_face_preview(dir + "/FACE.qva", true);
    expect_normal_face_preview(dir + "/bare.qva");
}

TEST_F(Preview, UnloadableAvatarIsReportedAndNothingWritten)
{
    ASSERT_TRUE(test_write_file(dir + "/junk.png", "junk"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(app_make_preview((dir + "/junk.png").c_str()));
    EXPECT_FALSE(app_make_preview((dir + "/gone.png").c_str()));
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to load avatar " + dir + "/junk.png\nUnable to load avatar " + dir + "/gone.png\n");
    EXPECT_FALSE(al_filename_exists((dir + "/junk.qva").c_str()));
    EXPECT_FALSE(al_filename_exists((dir + "/gone.qva").c_str()));
}

// The built program, run from the avatars' own folder with relative names.
class MakePreviewCommand : public testing::Test {
protected:
    std::string home, dir;
    void SetUp() override
    {
        home = test_make_temp_dir("home");
        dir = test_make_temp_dir("avatars");
        ASSERT_FALSE(home.empty());
        ASSERT_FALSE(dir.empty());
    }
};

TEST_F(MakePreviewCommand, PngPdaAndPcxAvatarsGetTheirPreview)
{
    ASSERT_TRUE(avatar_write_image(dir + "/face.png", 256, 58));
    ASSERT_TRUE(test_write_file(dir + "/FACE.PCX", avatar_pcx_bytes(256, 58)));
    struct {
        const char *avatar, *preview;
        bool pcx;
    } cases[] = {{"face.png", "face.qva", false}, {"face.pda", "face.qva", false}, {"FACE.PCX", "FACE.qva", true}};
    for (const auto &c : cases) {
        if (std::string(c.avatar) == "face.pda") {
            ASSERT_TRUE(avatar_write_image(dir + "/face.pda", 256, 58));
            ASSERT_EQ(remove((dir + "/face.png").c_str()), 0);
        }
        remove((dir + "/" + c.preview).c_str());
        TestRun run = test_run_editor({"--make_preview", c.avatar}, dir, home);
        EXPECT_EQ(run.status, 0) << c.avatar;
        EXPECT_EQ(run.output, "") << c.avatar;
        expect_normal_face_preview(dir + "/" + c.preview, c.pcx);
    }
}

TEST_F(MakePreviewCommand, RelativePathIntoASubfolder)
{
    ASSERT_EQ(mkdir((dir + "/avatars").c_str(), 0700), 0);
    ASSERT_TRUE(avatar_write_image(dir + "/avatars/bob.png", 256, 58));
    TestRun run = test_run_editor({"--make_preview", "avatars/bob.png"}, dir, home);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    expect_normal_face_preview(dir + "/avatars/bob.qva");
}

TEST_F(MakePreviewCommand, UsageAndUnloadableAvatarExitZero)
{
    TestRun usage = test_run_editor({"--make_preview"}, dir, home);
    EXPECT_EQ(usage.status, 0);
    EXPECT_EQ(usage.output, "Usage: pld-avatar-editor --make_preview <avatar_file>\n");

    ASSERT_TRUE(test_write_file(dir + "/broken.pcx", "not a pcx"));
    TestRun broken = test_run_editor({"--make_preview", "broken.pcx"}, dir, home);
    EXPECT_EQ(broken.status, 0);
    EXPECT_EQ(broken.output, "Unable to load avatar " + dir + "/broken.pcx\n");
    EXPECT_FALSE(al_filename_exists((dir + "/broken.qva").c_str()));
}

}  // namespace
