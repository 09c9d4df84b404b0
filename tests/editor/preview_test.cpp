// The --make_preview command: the .qva of the Normal face beside the avatar.
#include "editor/picture/preview.h"

#include "core/palette_loaders.h"
#include "qvf/record.h"
#include "support/run_program.h"
#include "tests/editor/avatar_files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Checks that `path` is an animation file holding one bitmap, showing the
// Normal face of the test images, and one frame of the face's size.
void expect_normal_face_preview(const std::string &path, bool pcx_colors = false)
{
    // The file is read field by field in the order it is laid out: a 12-byte header, a 16-bit
    // bitmap count, the bitmap, then one frame record (frame count, bitmap index, six floats,
    // 32-bit ticks). A field read out of order would shift every check after it.
    ALLEGRO_FILE *f = al_fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path << " was not written";
    char header[12];
    ASSERT_EQ(al_fread(f, header, 12), 12u);
    // memcmp rather than a string compare, because the expected header has zero bytes inside it.
    EXPECT_EQ(memcmp(header, "OCDAS\0\0\0\0\0\0\x01", 12), 0);
    EXPECT_EQ(al_fread16le(f), 1);  // one bitmap
    ALLEGRO_BITMAP *face = qvf_load_bitmap_f(f);
    ASSERT_NE(face, nullptr);
    // The test avatars are 256 by 58, so the Normal face is the leftmost quarter: 256 / 4 = 64
    // wide and the full 58 tall.
    EXPECT_EQ(al_get_bitmap_width(face), 64);
    EXPECT_EQ(al_get_bitmap_height(face), 58);
    if (pcx_colors) {
        // The PCX avatar's pixel at (10, 20) is checked against the fixed opaque colour given
        // here.
        EXPECT_EQ(test_pixel(face, 10, 20), (TestRGBA{10, 20, 7, 255}));
    } else {
        TestRGBA want;
        // The helper's colour is unmapped to bytes so it compares directly with the TestRGBA that
        // test_pixel returns.
        al_unmap_rgba(avatar_test_color(0, 10, 20), &want.r, &want.g, &want.b, &want.a);
        EXPECT_EQ(test_pixel(face, 10, 20), want);
    }
    al_destroy_bitmap(face);
    EXPECT_EQ(al_fread16le(f), 1);  // one frame
    EXPECT_EQ(al_fread16le(f), 0);  // of bitmap 0
    // All six floats are read so the ticks field can follow, but only two are checked.
    float values[6];
    for (float &v : values)
        v = qvf_fread_float(f);
    // Entries 3 and 4 must equal the face's width and height, 64 and 58.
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
        // Registers the resource loaders so that PCX and the other formats load in this process.
        pello_register_resource_loaders();
    }
};

TEST_F(Preview, WritesTheNormalFaceBesideTheAvatar)
{
    // Four naming cases: a .png, a PNG under .pda, an upper-case .PCX and a name with no
    // extension. Each gets its .qva beside it, e.g. "FACE.PCX" gives "FACE.qva" and "bare" gives
    // "bare.qva".
    ASSERT_TRUE(avatar_write_image(dir + "/face.png", 256, 58));
    ASSERT_TRUE(avatar_write_image(dir + "/other.pda", 256, 58));  // a PNG under another name
    ASSERT_TRUE(test_write_file(dir + "/FACE.PCX", avatar_pcx_bytes(256, 58)));
    ASSERT_TRUE(avatar_write_image(dir + "/bare", 256, 58));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(app_make_preview((dir + "/face.png").c_str()));
    EXPECT_TRUE(app_make_preview((dir + "/other.pda").c_str()));
    EXPECT_TRUE(app_make_preview((dir + "/FACE.PCX").c_str()));
    EXPECT_TRUE(app_make_preview((dir + "/bare").c_str()));
    // A successful preview prints nothing to standard output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    expect_normal_face_preview(dir + "/face.qva");
    expect_normal_face_preview(dir + "/other.qva");
    expect_normal_face_preview(dir + "/FACE.qva", true);
    expect_normal_face_preview(dir + "/bare.qva");
}

TEST_F(Preview, UnloadableAvatarIsReportedAndNothingWritten)
{
    ASSERT_TRUE(test_write_file(dir + "/junk.png", "junk"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app_make_preview((dir + "/junk.png").c_str()));
    EXPECT_FALSE(app_make_preview((dir + "/gone.png").c_str()));
    // stderr is flushed before the capture is read so that both lines are in it. A missing file
    // gets the same message as an unreadable one.
    fflush(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to load avatar " + dir + "/junk.png\nUnable to load avatar " + dir + "/gone.png\n");
    EXPECT_FALSE(al_filename_exists((dir + "/junk.qva").c_str()));
    EXPECT_FALSE(al_filename_exists((dir + "/gone.qva").c_str()));
}

// What the editor wrote when it made its previews on a display (video
// bitmaps) and what it writes now (memory bitmaps) are the same bytes.
TEST_F(Preview, DisplayAndMemoryBitmapsWriteTheSameFile)
{
    ASSERT_TRUE(avatar_write_translucent_image(dir + "/face.png"));
    ASSERT_TRUE(test_write_file(dir + "/FACE.PCX", avatar_pcx_bytes(256, 58)));
    ALLEGRO_STATE state;
    // Creating a display changes the display, target and blender state as well as the bitmap
    // parameters. All of them are saved here and restored at the end so later tests see the
    // original state.
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_NEW_DISPLAY_PARAMETERS |
                               ALLEGRO_STATE_DISPLAY | ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER);
    al_set_new_display_flags(0);
    ALLEGRO_DISPLAY *display = al_create_display(64, 64);
    ASSERT_NE(display, nullptr) << "the tests run under an X server";
    // A straight-alpha blender is current while the previews are made; the memory-bitmap run must
    // still match the display run byte for byte.
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    std::string on_display[2], in_memory[2];
    const char *avatars[2] = {"face.png", "FACE.PCX"}, *previews[2] = {"face.qva", "FACE.qva"};
    for (int i = 0; i < 2; i++) {
        // Without ALLEGRO_MEMORY_BITMAP, and with a display current, the preview is made with
        // video bitmaps; the call below repeats it with memory bitmaps.
        al_set_new_bitmap_flags(ALLEGRO_NO_PREMULTIPLIED_ALPHA);
        EXPECT_TRUE(app_make_preview((dir + "/" + avatars[i]).c_str()));
        on_display[i] = test_read_file(dir + "/" + previews[i]);
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
        EXPECT_TRUE(app_make_preview((dir + "/" + avatars[i]).c_str()));
        in_memory[i] = test_read_file(dir + "/" + previews[i]);
    }
    al_destroy_display(display);
    al_restore_state(&state);
    for (int i = 0; i < 2; i++) {
        // The non-empty check keeps two failed writes, which read back as equal empty strings,
        // from passing the comparison.
        EXPECT_FALSE(on_display[i].empty()) << avatars[i];
        EXPECT_TRUE(on_display[i] == in_memory[i]) << avatars[i];
    }
    // The memory-bitmap output must also match the stored reference file.
    EXPECT_TRUE(in_memory[0] ==
                test_read_file(test_source_dir() + "/tests/editor/preview_reference/translucent_png.qva"));
}

// A preview that cannot be written completely fails and leaves the previous
// one, and no temporary file, behind.
TEST_F(Preview, IncompleteWriteKeepsThePreviousPreview)
{
    ASSERT_TRUE(avatar_write_translucent_image(dir + "/face.png"));
    ASSERT_TRUE(test_write_file(dir + "/face.qva", "previous preview"));
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring it
    // makes the oversized write fail with an error instead.
    void (*previous_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 1000 bytes is below the preview's size, so the write is cut short partway through.
    small.rlim_cur = 1000;  // the preview takes several kilobytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStdout();
    const bool written = app_make_preview((dir + "/face.png").c_str());
    const std::string output = testing::internal::GetCapturedStdout();
    // The limit and the handler are restored before any check, so the rest of this test and later
    // tests can write freely.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous_handler);

    EXPECT_FALSE(written);
    EXPECT_EQ(output, "failed to save bitmap\n");
    EXPECT_EQ(test_read_file(dir + "/face.qva"), "previous preview");
    ALLEGRO_FS_ENTRY *folder = al_create_fs_entry(dir.c_str());
    ASSERT_TRUE(folder && al_open_directory(folder));
    int entries = 0;
    while (ALLEGRO_FS_ENTRY *entry = al_read_directory(folder)) {
        entries++;
        al_destroy_fs_entry(entry);
    }
    al_close_directory(folder);
    al_destroy_fs_entry(folder);
    // Two entries means the failed write left no temporary file beside the avatar.
    EXPECT_EQ(entries, 2) << "face.png and face.qva only";

    // Without the limit the same call replaces it (with the editor's bitmap
    // settings, as the command has them).
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    // These bitmap flags match the command's settings, so the output can be compared with the
    // reference.
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    EXPECT_TRUE(app_make_preview((dir + "/face.png").c_str()));
    al_restore_state(&state);
    EXPECT_TRUE(test_read_file(dir + "/face.qva") ==
                test_read_file(test_source_dir() + "/tests/editor/preview_reference/translucent_png.qva"));
}

// The built program, run from the avatars' own folder with relative names.
class MakePreviewCommand : public testing::Test {
protected:
    std::string home, dir;
    void SetUp() override
    {
        home = test_make_temp_dir("home");
        dir = test_make_temp_dir("avatars");
        // An empty name means the temporary directory could not be made.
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
        // For the .pda case, face.png is removed so that face.pda is the only face.* image when
        // face.qva is made.
        if (std::string(c.avatar) == "face.pda") {
            ASSERT_TRUE(avatar_write_image(dir + "/face.pda", 256, 58));
            ASSERT_EQ(remove((dir + "/face.png").c_str()), 0);
        }
        // face.png and face.pda both produce face.qva. Removing it before each run keeps the
        // earlier case's file from passing the check.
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
    // The preview must land beside the avatar in the subfolder, not in the working directory.
    TestRun run = test_run_editor({"--make_preview", "avatars/bob.png"}, dir, home);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    expect_normal_face_preview(dir + "/avatars/bob.qva");
}

// The .qva files under tests/editor/preview_reference/ were written by the
// editor's --make_preview when it still made its previews on a display, from
// the avatars the test helpers make (translucent_png from
// avatar_write_translucent_image, face_png from avatar_write_image(256, 58),
// face_pcx from avatar_pcx_bytes(256, 58)). Made without any display, with
// DISPLAY set or not, the previews must stay byte for byte the same.
TEST_F(MakePreviewCommand, PreviewsAreByteIdenticalToTheReferenceWithAndWithoutDisplay)
{
    ASSERT_TRUE(avatar_write_translucent_image(dir + "/translucent.png"));
    ASSERT_TRUE(avatar_write_image(dir + "/face.png", 256, 58));
    ASSERT_TRUE(test_write_file(dir + "/FACE.PCX", avatar_pcx_bytes(256, 58)));
    struct {
        const char *avatar, *preview, *reference;
    } cases[] = {
        {"translucent.png", "translucent.qva", "translucent_png.qva"},
        {"face.png", "face.qva", "face_png.qva"},
        {"FACE.PCX", "FACE.qva", "face_pcx.qva"},
    };
    for (const auto &c : cases) {
        const std::string reference =
            test_read_file(test_source_dir() + "/tests/editor/preview_reference/" + c.reference);
        // A missing reference would read as empty and could match a preview that was never
        // written, so it is asserted first.
        ASSERT_FALSE(reference.empty()) << c.reference;
        for (bool with_display : {true, false}) {
            remove((dir + "/" + c.preview).c_str());
            std::vector<std::string> env;
            // For the run without a display, the bare name DISPLAY, with no value, goes into the
            // run's environment list.
            if (!with_display)
                env.push_back("DISPLAY");
            TestRun run = test_run_editor({"--make_preview", c.avatar}, dir, home, 30, env);
            EXPECT_EQ(run.status, 0) << c.avatar;
            EXPECT_EQ(run.output, "") << c.avatar;
            EXPECT_TRUE(test_read_file(dir + "/" + c.preview) == reference)
                << c.avatar << (with_display ? " with" : " without") << " DISPLAY";
        }
    }
}

TEST_F(MakePreviewCommand, UnloadableAvatarFailsAndWritesNothing)
{
    ASSERT_TRUE(test_write_file(dir + "/broken.pcx", "not a pcx"));
    TestRun broken = test_run_editor({"--make_preview", "broken.pcx"}, dir, home);
    // Exit status 1 marks an avatar that did not load.
    EXPECT_EQ(broken.status, 1);
    // The avatar is named on standard error (avatar_check_test.cpp reads it).
    EXPECT_EQ(broken.output, "");
    EXPECT_FALSE(al_filename_exists((dir + "/broken.qva").c_str()));
}

}  // namespace
