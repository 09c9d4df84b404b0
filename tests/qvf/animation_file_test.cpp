// The animation file: the bytes written, loading back, revisions, and hostile
// files that must fail cleanly without leaving resources behind.
#include "qvf/animation_file.h"
#include "qvf/record.h"
#include "qvf/resource.h"
#include "qvf_fixtures.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

namespace {

// Eleven bytes of magic letters and zero padding, then revision byte 0; the explicit length 11 is
// needed because the literal holds NULs that a plain C string would stop at.
const std::string header_0 = std::string("OCDAS\0\0\0\0\0\0", 11) + '\0';
// The same header with revision 1, the form the writer emits and preview_file builds on.
const std::string header_1 = std::string("OCDAS\0\0\0\0\0\0", 11) + '\1';

// Saves the bitmap with qvf_save_bitmap_f and strips its first four bytes, leaving the bare stream
// that revision 0 files hold; counted() puts a four-byte length back on for revision 1.
std::string png_bytes(ALLEGRO_BITMAP *b)
{
    return write_to_string([&](ALLEGRO_FILE *f) { return qvf_save_bitmap_f(f, b); }).substr(4);
}

std::string counted(const std::string &png)
{
    // A 32-bit byte count from le32 ahead of the stream, so a 1000-byte stream becomes 1004 bytes.
    return le32(static_cast<int64_t>(png.size())) + png;
}

// One frame record: bitmap 0 at (0, 0, 0), the given size, angle 0.
std::string frame_record(int bitmap, const char *w, const char *h, int ticks, int flags)
{
    // Layout: 16-bit bitmap index, six text floats (x, y, z, width, height, angle, the order
    // qvf_animation_add_frame takes them in), then 32-bit ticks and 32-bit flags.
    return le16(bitmap) + text_float("0.000000") + text_float("0.000000") +
           text_float("0.000000") + text_float(w) + text_float(h) + text_float("0.000000") +
           le32(ticks) + le32(flags);
}

} // namespace

// Each test starts from the current number of resource records and must end with the same number,
// so any bitmap a load registers has to be freed again, on success or on failure.
class AnimationFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = qvf_resources;
        face = make_pattern_bitmap(64, 58);
        // The encoded 64 x 58 face, reused by every hand-built file below.
        png = png_bytes(face);
    }
    void TearDown() override
    {
        // The fixture owns face, so tests that hand a bitmap to an animation pass a clone, which
        // the animation then frees.
        al_destroy_bitmap(face);
        // A loader that fails halfway and keeps a record, or an animation left undestroyed, shows
        // up here.
        EXPECT_EQ(qvf_resources, baseline) << "records left behind";
    }
    // The name is what the loader stores as each bitmap resource's filename; the memory file is
    // closed as soon as loading returns.
    QVF_ANIMATION *load(std::string bytes, const char *name = "memory.qva")
    {
        ALLEGRO_FILE *f = open_bytes(bytes);
        QVF_ANIMATION *a = qvf_load_animation_f(f, name);
        al_fclose(f);
        return a;
    }
    // The file a one-face preview is written as.
    std::string preview_file(int ticks = 1, int frame_flags = 0, int flags = 0)
    {
        // 12 header bytes, a bitmap count of 1 and the counted stream starting at offset 14, a
        // frame count of 1, one frame record, then the animation's 32-bit flags.
        return header_1 + le16(1) + counted(png) + le16(1) +
               frame_record(0, "64.000000", "58.000000", ticks, frame_flags) + le32(flags);
    }
    ALLEGRO_BITMAP *face = nullptr;
    std::string png;
    int baseline = 0;
};

TEST_F(AnimationFile, OneFrameAnimationIsWrittenByteForByte)
{
    QVF_ANIMATION *a = qvf_create_animation();
    qvf_animation_add_bitmap(a, al_clone_bitmap(face));
    // Width and height -1 take the bitmap's size, so the written frame carries 64 and 58 as
    // six-decimal text floats, exactly as preview_file spells them.
    qvf_animation_add_frame(a, 0, 0, 0, 0, -1, -1, 0, 1, 0);
    bool ok = false;
    std::string bytes =
        write_to_string([&](ALLEGRO_FILE *f) { return qvf_save_animation_f(a, f); }, &ok);
    EXPECT_TRUE(ok);
    // Checking the header first gives a narrower failure message than the whole-file comparison
    // below.
    EXPECT_EQ(bytes.substr(0, 12), header_1);
    EXPECT_EQ(bytes, preview_file());
    qvf_destroy_animation(a);
}

TEST_F(AnimationFile, LoadsBackWhatWasSaved)
{
    // A real file on disk, so the loaded bitmaps become resources that name this file and can be
    // read again from it.
    std::string dir = test_make_temp_dir("qva");
    std::string name = dir + "/saved.qva";
    QVF_ANIMATION *a = qvf_create_animation();
    qvf_animation_add_bitmap(a, al_clone_bitmap(face));
    qvf_animation_add_bitmap(a, make_pattern_bitmap(3, 9));
    qvf_animation_add_frame(a, 0, 1.25f, -2.5f, 3.0f, 64, 58, 0.125f, 3, QVF_ANIMATION_FLIP_H);
    // 0.333333f checks that the six-decimal text floats round-trip within 1e-6.
    qvf_animation_add_frame(a, 1, 0.333333f, 0, 0, -1, -1, 0, 2, 0);
    a->flags = QVF_ANIMATION_PLAY_ONCE;
    ASSERT_TRUE(qvf_save_animation(a, name.c_str()));

    QVF_ANIMATION *b = qvf_load_animation(name.c_str());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->bitmaps->count, 2);
    EXPECT_TRUE(same_pixels(b->bitmaps->bitmap[0], face));
    EXPECT_EQ(al_get_bitmap_width(b->bitmaps->bitmap[1]), 3);
    ASSERT_EQ(b->frame_count, 2);
    for (int i = 0; i < 2; i++) {
        const QVF_ANIMATION_FRAME *p = a->frame[i], *q = b->frame[i];
        EXPECT_EQ(q->bitmap, p->bitmap);
        EXPECT_NEAR(q->x, p->x, 1e-6);
        EXPECT_NEAR(q->y, p->y, 1e-6);
        EXPECT_NEAR(q->z, p->z, 1e-6);
        EXPECT_NEAR(q->width, p->width, 1e-6);
        EXPECT_NEAR(q->height, p->height, 1e-6);
        EXPECT_NEAR(q->angle, p->angle, 1e-6);
        EXPECT_EQ(q->ticks, p->ticks);
        EXPECT_EQ(q->flags, p->flags);
    }
    EXPECT_EQ(b->flags, QVF_ANIMATION_PLAY_ONCE);
    // The frame list holds one entry per tick: 3 for the first frame plus 2 for the second.
    EXPECT_EQ(b->frame_list_length, 5);
    // Only b's two bitmaps are registered; the bitmaps added to a by hand are not resources.
    EXPECT_EQ(qvf_resources, baseline + 2) << "each bitmap is a resource";
    EXPECT_EQ(std::string(qvf_resource[qvf_find_resource(b->bitmaps->bitmap[0])]->filename), name);
    // 12 header bytes plus the 2-byte bitmap count put the first counted stream at offset 14.
    EXPECT_EQ(qvf_resource[qvf_find_resource(b->bitmaps->bitmap[0])]->offset, 14u);

    // Reloading after a loss reads each bitmap again from its place in the file.
    qvf_unload_resources();
    // The reload writes into the same slot b->bitmaps->bitmap[0], so b sees the new bitmap without
    // being touched.
    qvf_reload_resources();
    ASSERT_NE(b->bitmaps->bitmap[0], nullptr);
    EXPECT_TRUE(same_pixels(b->bitmaps->bitmap[0], face));
    EXPECT_EQ(al_get_bitmap_height(b->bitmaps->bitmap[1]), 9);

    qvf_destroy_animation(a);
    qvf_destroy_animation(b);
}

TEST_F(AnimationFile, RevisionsZeroToTwoAndBeyond)
{
    // Revision 0 holds bare PNG streams.
    std::string rev0 = header_0 + le16(1) + png + le16(1) +
                       frame_record(0, "64.000000", "58.000000", 1, 0) + le32(0);
    // Revision 0 has no length ahead of the stream; the loader reads the stream straight from the
    // file.
    QVF_ANIMATION *a = load(rev0);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->bitmaps->count, 1);
    EXPECT_TRUE(same_pixels(a->bitmaps->bitmap[0], face));
    EXPECT_EQ(a->frame_count, 1);
    qvf_destroy_animation(a);

    // Revision 2 loads as an empty animation whatever bytes follow the header.
    std::string rev2 = std::string("OCDAS\0\0\0\0\0\0", 11) + '\2' + "anything at all";
    a = load(rev2);
    ASSERT_NE(a, nullptr) << "a later revision loads empty";
    EXPECT_EQ(a->bitmaps->count, 0);
    EXPECT_EQ(a->frame_count, 0);
    qvf_destroy_animation(a);

    // Revision bytes from 128 up make the load fail, unlike revision 2.
    for (int revision : {128, 200, 255}) {
        std::string bytes = preview_file();
        // Byte 11 is the revision byte that follows the 11 magic and padding bytes.
        bytes[11] = static_cast<char>(revision);
        EXPECT_EQ(load(bytes), nullptr) << revision;
    }
}

TEST_F(AnimationFile, RevisionZeroLeavesUndecodableBitmapsEmpty)
{
    // A bitmap count of 1 followed by 30 bytes that are not an image.
    std::string rev0 = header_0 + le16(1) + std::string(30, 'x');
    QVF_ANIMATION *a = load(rev0);
    EXPECT_EQ(a, nullptr) << "the rest of the file is then garbage and too short";
    // Passing the result to destroy even when it is null frees it should the load wrongly succeed.
    qvf_destroy_animation(a);
}

TEST_F(AnimationFile, SharedFlagInAFileDoesNotOrphanTheBitmaps)
{
    // Flags SHARED_BITMAPS | 1 come back as PLAY_ONCE alone, so the loaded animation still frees
    // the bitmaps it loaded.
    QVF_ANIMATION *a = load(preview_file(1, 0, QVF_ANIMATION_SHARED_BITMAPS | 1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flags, QVF_ANIMATION_PLAY_ONCE);
    qvf_destroy_animation(a); // TearDown checks its bitmap's record went too
}

TEST_F(AnimationFile, EveryTruncationFailsCleanly)
{
    const std::string full = preview_file();
    // Loading the whole file first shows that each failure below comes from the cut alone.
    QVF_ANIMATION *whole = load(full);
    ASSERT_NE(whole, nullptr);
    qvf_destroy_animation(whole);
    // Every prefix, from empty up to one byte short, must load as null.
    for (size_t n = 0; n < full.size(); n++) {
        QVF_ANIMATION *a = load(full.substr(0, n));
        EXPECT_EQ(a, nullptr) << "cut at " << n;
        qvf_destroy_animation(a);
    }
}

TEST_F(AnimationFile, HostileFilesFailCleanly)
{
    std::string corrupt = png;
    // Flips bits in the body of the stream, keeping its first 45 and last 12 bytes as they were.
    for (size_t i = 45; i < corrupt.size() - 12; i++)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x3c);
    // A zero frame count and zero flags, so each case below differs from a loadable file only by
    // its named fault.
    const std::string tail = le16(0) + le32(0);
    struct Case {
        const char *what;
        std::string bytes;
    };
    std::string many_frames;
    // 1025 zero-tick records: only the frame count is over its limit, not the tick total.
    for (int i = 0; i < 1025; i++)
        many_frames += frame_record(0, "1.0", "1.0", 0, 0);
    std::string many_ticks;
    // Two frames of 513 ticks make 1026 ticks, past the 1024 entries the frame list holds (1000
    // plus 25 already overfills it).
    for (int i = 0; i < 2; i++)
        many_ticks += frame_record(0, "1.0", "1.0", 513, 0);
    const Case cases[] = {
        {"wrong magic", std::string("OCDAX\0\0\0\0\0\0\1", 12) + tail},
        {"non-zero padding", std::string("OCDAS\0\0\0\1\0\0\1", 12) + tail},
        {"257 bitmaps", header_1 + le16(257) + counted(png)},
        {"negative bitmap count", header_1 + le16(-1) + tail},
        {"1025 frames", header_1 + le16(0) + le16(1025) + many_frames + le32(0)},
        {"negative frame count", header_1 + le16(0) + le16(-3) + le32(0)},
        {"1026 ticks", header_1 + le16(0) + le16(2) + many_ticks + le32(0)},
        {"negative PNG size", header_1 + le16(1) + le32(-20) + png + tail},
        {"huge PNG size", header_1 + le16(1) + le32(0x7fffffff) + png + tail},
        {"PNG that does not decode", header_1 + le16(1) + counted(corrupt) + tail},
        {"second bitmap missing", header_1 + le16(2) + counted(png) + tail},
        {"text float past the end", header_1 + le16(0) + le16(1) + le16(0) + std::string(1, 100) + "1.0"},
    };
    // Cases such as "second bitmap missing" load a bitmap before failing, so the resource count is
    // checked after each one, not just in TearDown.
    for (const Case &c : cases) {
        QVF_ANIMATION *a = load(c.bytes);
        EXPECT_EQ(a, nullptr) << c.what;
        qvf_destroy_animation(a);
        EXPECT_EQ(qvf_resources, baseline) << c.what;
    }
}

TEST_F(AnimationFile, FramesMayNameMissingBitmaps)
{
    // A frame past the bitmap list loads, and shows nothing.
    std::string bytes = header_1 + le16(0) + le16(1) + frame_record(5, "1.0", "1.0", 1, 0) + le32(0);
    QVF_ANIMATION *a = load(bytes);
    ASSERT_NE(a, nullptr);
    // get_bitmap at tick 0 returns null for a frame whose index is past the bitmap list.
    EXPECT_EQ(qvf_animation_get_bitmap(a, 0), nullptr);
    qvf_destroy_animation(a);
}

TEST_F(AnimationFile, WriterReportsFailures)
{
    QVF_ANIMATION *a = qvf_create_animation();
    qvf_animation_add_bitmap(a, al_clone_bitmap(face));
    qvf_animation_add_frame(a, 0, 0, 0, 0, -1, -1, 0, 1, 0);
    bool ok = true;
    testing::internal::CaptureStdout();
    // Output is capped at 64 bytes, too few for the bitmap, and the writer prints a message to
    // stdout when it fails.
    write_to_string([&](ALLEGRO_FILE *f) { return qvf_save_animation_f(a, f); }, &ok, 64);
    EXPECT_FALSE(ok);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("failed to save bitmap"), std::string::npos);

    // Room for the bitmap but not for the frames.
    write_to_string([&](ALLEGRO_FILE *f) { return qvf_save_animation_f(a, f); }, &ok,
                    12 + 2 + 4 + png.size() + 10);
    EXPECT_FALSE(ok);

    // Both the save and the load fail on a directory that does not exist.
    EXPECT_FALSE(qvf_save_animation(a, "/no/such/directory/x.qva"));
    EXPECT_EQ(qvf_load_animation("/no/such/directory/x.qva"), nullptr);
    qvf_destroy_animation(a);
}

// On a real display, bitmaps read from an animation file become display
// bitmaps, and one too wide for a texture is squeezed to the largest size.
class AnimationFileOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = qvf_resources;
        // Saves the new-bitmap flags, current display and target so the flags each test sets are
        // undone in TearDown.
        al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_DISPLAY |
                                   ALLEGRO_STATE_TARGET_BITMAP);
        al_set_new_display_flags(0);
        display = al_create_display(64, 64);
        ASSERT_NE(display, nullptr) << "the tests run under a virtual X server";
        // Points the library at this display; TearDown clears it again before the display is
        // destroyed.
        qvf_display = display;
        // The largest texture side, used to build a bitmap 100 pixels wider than any texture.
        max_size = al_get_display_option(display, ALLEGRO_MAX_BITMAP_SIZE);
    }
    void TearDown() override
    {
        qvf_display = nullptr;
        al_restore_state(&state);
        if (display)
            al_destroy_display(display);
        EXPECT_EQ(qvf_resources, baseline);
    }
    // A one-frame animation file whose bitmap is w x h.
    std::string file_with(int w, int h)
    {
        ALLEGRO_STATE s;
        al_store_state(&s, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
        // Memory bitmaps let the source be wider than a texture; the caller's flags come back
        // before returning, so the load uses the test's own flags.
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        QVF_ANIMATION *a = qvf_create_animation();
        qvf_animation_add_bitmap(a, make_pattern_bitmap(w, h));
        qvf_animation_add_frame(a, 0, 0, 0, 0, -1, -1, 0, 1, 0);
        std::string bytes = write_to_string(
            [&](ALLEGRO_FILE *f) { return qvf_save_animation_f(a, f); }, nullptr, 4 << 20);
        qvf_destroy_animation(a);
        al_restore_state(&s);
        return bytes;
    }
    QVF_ANIMATION *load(std::string bytes)
    {
        ALLEGRO_FILE *f = open_bytes(bytes);
        // Swallows what the loader prints about squeezing, keeping it out of the test log.
        testing::internal::CaptureStdout();
        QVF_ANIMATION *a = qvf_load_animation_f(f, "memory.qva");
        testing::internal::GetCapturedStdout();
        al_fclose(f);
        return a;
    }
    ALLEGRO_STATE state;
    ALLEGRO_DISPLAY *display = nullptr;
    int max_size = 0;
    int baseline = 0;
};

TEST_F(AnimationFileOnDisplay, BitmapsAreDisplayBitmaps)
{
    // Flags 0 lets Allegro pick the bitmap kind, which on a display is a video bitmap.
    al_set_new_bitmap_flags(0);
    QVF_ANIMATION *a = load(file_with(8, 6));
    ASSERT_NE(a, nullptr);
    ALLEGRO_BITMAP *b = a->bitmaps->bitmap[0];
    EXPECT_FALSE(al_get_bitmap_flags(b) & ALLEGRO_MEMORY_BITMAP);
    EXPECT_EQ(al_get_bitmap_width(b), 8);
    EXPECT_GE(qvf_find_resource(b), 0);
    qvf_destroy_animation(a);
}

TEST_F(AnimationFileOnDisplay, TooWideForATextureIsSqueezed)
{
    // 100 pixels more than a texture can hold.
    const int wide = max_size + 100;
    for (int flags : {0, static_cast<int>(ALLEGRO_VIDEO_BITMAP)}) {
        // Without a forced kind Allegro falls back to a memory bitmap; with
        // video bitmaps forced the first read fails and is retried in memory.
        al_set_new_bitmap_flags(flags);
        QVF_ANIMATION *a = load(file_with(wide, 3));
        ASSERT_NE(a, nullptr) << flags;
        ALLEGRO_BITMAP *b = a->bitmaps->bitmap[0];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(al_get_bitmap_width(b), max_size) << flags;
        EXPECT_EQ(al_get_bitmap_height(b), 3);
        EXPECT_FALSE(al_get_bitmap_flags(b) & ALLEGRO_MEMORY_BITMAP) << flags;
        // Only the bitmap is shrunk; the frame keeps the width read from the file.
        EXPECT_EQ(a->frame[0]->width, wide) << "the frame keeps the source size";
        // The registered resource is checked only without forced video bitmaps.
        if (!flags) {
            EXPECT_GE(qvf_find_resource(b), 0) << "the squeezed copy is the registered resource";
        }
        qvf_destroy_animation(a);
    }
}
