/*
 * Tests that an avatar image loads as four faces, each a one-frame animation whose bitmap is a
 * sub-bitmap of the source image, with tags read from an .ini file of the same base name. They
 * also cover size limits, the file interface used during a load, blank avatars, saving the
 * composed image and its tags, rebuilding faces, and surviving a resource unload and reload. The
 * fixture puts counting wrappers in place of the bitmap and PCX resource handlers, so tests can
 * see which loader a file reached. It restores all sixteen handler slots afterwards, because the
 * handler table is global and would otherwise carry one test's changes into the next.
 */
#include "editor/picture/avatar.h"

#include "core/palette_loaders.h"
#include "qvf/animation.h"
#include "qvf/resource.h"
#include "tests/editor/avatar_files.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lets unique_ptr free avatars through pello_destroy_avatar, so an avatar is released even when an
// ASSERT leaves the test early.
struct AvatarDeleter {
    void operator()(PELLO_AVATAR *a) const { pello_destroy_avatar(a); }
};
// Holds null when a load fails, so ASSERT_TRUE(a) checks the load itself.
typedef std::unique_ptr<PELLO_AVATAR, AvatarDeleter> Avatar;

// Counts the loads that reach resource types 0 and 8, passing them on to the
// real handlers.
int bitmap_loads = 0, pcx_loads = 0;
// Returns whatever the real handler returns, so a load behaves exactly as it would without the
// counter.
void *counting_bitmap_proc(ALLEGRO_FILE *f, const char *name, int option, int flags, unsigned long offset)
{
    bitmap_loads++;
    return qvf_bitmap_resource_handler_proc(f, name, option, flags, offset);
}
void *counting_pcx_proc(ALLEGRO_FILE *f, const char *name, int option, int flags, unsigned long offset)
{
    pcx_loads++;
    return pello_pcx_resource_handler_proc(f, name, option, flags, offset);
}

// SetUp copies the handler table before changing it, and TearDown writes that copy back, so the
// counting wrappers and any handler a test clears stay within that test.
class AvatarTest : public testing::Test {
protected:
    std::string dir;
    // Copy of the global handler table taken in SetUp; PcxAvatarNeedsThePcxTypeRegistered clears a
    // slot, and without this copy the cleared slot would reach later tests.
    QVF_RESOURCE_HANDLER saved[16];

    void SetUp() override
    {
        dir = test_make_temp_dir("avatar");
        ASSERT_FALSE(dir.empty());
        for (int i = 0; i < 16; i++)
            saved[i] = qvf_resource_handler[i];
        pello_register_resource_loaders();
        // The wrappers are registered after the project's loaders, so they are the handlers in
        // place while the tests run.
        qvf_register_resource_handler(QVF_RESOURCE_TYPE_BITMAP, counting_bitmap_proc,
                                      qvf_bitmap_resource_handler_destroy_proc);
        qvf_register_resource_handler(PELLO_RESOURCE_TYPE_PCX, counting_pcx_proc,
                                      pello_pcx_resource_handler_destroy_proc);
        // The counters are globals, so they are reset for every test.
        bitmap_loads = pcx_loads = 0;
    }
    void TearDown() override
    {
        for (int i = 0; i < 16; i++)
            qvf_resource_handler[i] = saved[i];
    }

    std::string file(const std::string &name) const { return dir + "/" + name; }

    // A null file interface is what most tests pass; GivenFileInterfaceIsUsedDuringTheLoadOnly
    // passes its own.
    static Avatar load(const std::string &path) { return Avatar(pello_load_avatar(path.c_str(), nullptr)); }

    static ALLEGRO_BITMAP *face(const Avatar &a, int i) { return pello_avatar_face_bitmap(a.get(), i); }
};

// Samples every fifth column and every seventh row with face-local coordinates, so a face taken
// from the wrong offset of the source shows up as a mismatch; the ASSERT stops at the first bad
// pixel.
void expect_face_pixels(ALLEGRO_BITMAP *face, int index)
{
    ASSERT_NE(face, nullptr);
    for (int y = 0; y < al_get_bitmap_height(face); y += 7)
        for (int x = 0; x < al_get_bitmap_width(face); x += 5) {
            TestRGBA want;
            al_unmap_rgba(avatar_test_color(index, x, y), &want.r, &want.g, &want.b, &want.a);
            ASSERT_EQ(test_pixel(face, x, y), want) << "face " << index << " at " << x << "," << y;
        }
}

// 256 / 4 gives faces 64 wide; face i is a sub-bitmap of the source starting at column i × 64, for
// example column 128 for face 2.
TEST_F(AvatarTest, ImageOf256By58GivesFourFacesOf64By58)
{
    ASSERT_TRUE(avatar_write_image(file("a.png"), 256, 58));
    Avatar a = load(file("a.png"));
    ASSERT_TRUE(a);
    ASSERT_NE(a->source, nullptr);
    ALLEGRO_BITMAP *image = a->source->bitmaps->bitmap[0];
    for (int i = 0; i < 4; i++) {
        ASSERT_NE(a->face[i], nullptr);
        EXPECT_EQ(a->face[i]->bitmaps->count, 1);
        ASSERT_EQ(a->face[i]->frame_count, 1);
        const QVF_ANIMATION_FRAME *frame = a->face[i]->frame[0];
        EXPECT_EQ(frame->bitmap, 0);
        EXPECT_EQ(frame->width, 64);
        EXPECT_EQ(frame->height, 58);
        EXPECT_EQ(frame->ticks, 1);
        EXPECT_EQ(frame->flags, 0);
        EXPECT_EQ(al_get_bitmap_width(face(a, i)), 64);
        EXPECT_EQ(al_get_bitmap_height(face(a, i)), 58);
        EXPECT_EQ(al_get_parent_bitmap(face(a, i)), image);
        EXPECT_EQ(al_get_bitmap_x(face(a, i)), i * 64);
        expect_face_pixels(face(a, i), i);
    }
}

// 258 / 4 is 64 with 2 left over, so columns 256 and 257, which avatar_write_image paints white,
// belong to no face while the source keeps all 258 columns.
TEST_F(AvatarTest, ImageOf258By58LeavesItsLastTwoColumnsToNoFace)
{
    ASSERT_TRUE(avatar_write_image(file("wide.png"), 258, 58));
    Avatar a = load(file("wide.png"));
    ASSERT_TRUE(a);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(al_get_bitmap_width(face(a, i)), 64);
        expect_face_pixels(face(a, i), i);
    }
    EXPECT_EQ(al_get_bitmap_width(a->source->bitmaps->bitmap[0]), 258);
}

// The faces share their pixels with the source, so pixel (3, 4) of face 2 is pixel (2 × 64 + 3, 4)
// = (131, 4) of the image.
TEST_F(AvatarTest, DrawingOnAFaceChangesTheSourceImage)
{
    ASSERT_TRUE(avatar_write_image(file("a.png"), 256, 58));
    Avatar a = load(file("a.png"));
    ASSERT_TRUE(a);
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(face(a, 2));
    al_put_pixel(3, 4, al_map_rgba(1, 2, 3, 255));
    al_restore_state(&state);
    EXPECT_EQ(test_pixel(a->source->bitmaps->bitmap[0], 2 * 64 + 3, 4), (TestRGBA{1, 2, 3, 255}));
}

// The extension is matched without regard to case: "FACE.PCX" reaches the PCX handler and
// "face.Png" reaches the bitmap handler.
TEST_F(AvatarTest, ExtensionChoosesTheResourceType)
{
    ASSERT_TRUE(test_write_file(file("FACE.PCX"), avatar_pcx_bytes(256, 58)));
    ASSERT_TRUE(avatar_write_image(file("face.Png"), 256, 58));

    Avatar pcx = load(file("FACE.PCX"));
    ASSERT_TRUE(pcx);
    EXPECT_EQ(pcx_loads, 1);
    EXPECT_EQ(bitmap_loads, 0);
    // avatar_pcx_bytes makes pixel (x, y) equal to (x, y, 7); pixel (5, 9) of face 1 is source
    // column 64 + 5 = 69, so the expected value is (69, 9, 7).
    EXPECT_EQ(test_pixel(face(pcx, 1), 5, 9), (TestRGBA{69, 9, 7, 255}));

    Avatar png = load(file("face.Png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(pcx_loads, 1);
    EXPECT_EQ(bitmap_loads, 1);
    expect_face_pixels(face(png, 3), 3);
}

// With the PCX slot cleared, the load fails and does not fall back to the bitmap handler, which
// the zero bitmap_loads shows.
TEST_F(AvatarTest, PcxAvatarNeedsThePcxTypeRegistered)
{
    ASSERT_TRUE(test_write_file(file("face.pcx"), avatar_pcx_bytes(256, 58)));
    qvf_register_resource_handler(PELLO_RESOURCE_TYPE_PCX, nullptr, nullptr);
    EXPECT_FALSE(load(file("face.pcx")));
    EXPECT_EQ(bitmap_loads, 0);
}

TEST_F(AvatarTest, TagsComeFromTheIniAndMissingKeysStayEmpty)
{
    ASSERT_TRUE(avatar_write_image(file("t.png"), 256, 58));
    ASSERT_TRUE(test_write_file(file("t.ini"), "[Tags]\nname=Bob\ncomment=Made on a train\n"));
    Avatar a = load(file("t.png"));
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->name, "Bob");
    EXPECT_STREQ(a->author, "");
    EXPECT_STREQ(a->comment, "Made on a train");
}

TEST_F(AvatarTest, MissingTagFileLeavesTagsEmpty)
{
    ASSERT_TRUE(avatar_write_image(file("u.png"), 256, 58));
    Avatar a = load(file("u.png"));
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->name, "");
    EXPECT_STREQ(a->author, "");
    EXPECT_STREQ(a->comment, "");
}

// The 300-, 256- and 2000-character values are expected back as 255, 255 and 1023 characters.
TEST_F(AvatarTest, LongTagsAreCutToTheirFields)
{
    ASSERT_TRUE(avatar_write_image(file("l.png"), 256, 58));
    std::string ini = "[Tags]\nname=" + std::string(300, 'n') + "\nauthor=" + std::string(256, 'a') +
                      "\ncomment=" + std::string(2000, 'c') + "\n";
    ASSERT_TRUE(test_write_file(file("l.ini"), ini));
    Avatar a = load(file("l.png"));
    ASSERT_TRUE(a);
    EXPECT_EQ(std::string(a->name), std::string(255, 'n'));
    EXPECT_EQ(std::string(a->author), std::string(255, 'a'));
    EXPECT_EQ(std::string(a->comment), std::string(1023, 'c'));
}

TEST_F(AvatarTest, UnloadableImagesGiveNull)
{
    ASSERT_TRUE(test_write_file(file("junk.png"), "not a picture"));
    ASSERT_TRUE(test_write_file(file("junk.pcx"), "not a picture either"));
    ASSERT_TRUE(avatar_write_image(file("narrow.png"), 3, 58));
    // Comparing qvf_resources before and after shows that a failed load leaves no resource record
    // registered.
    int records = qvf_resources;
    EXPECT_FALSE(load(file("missing.png")));
    EXPECT_FALSE(load(file("junk.png")));
    EXPECT_FALSE(load(file("junk.pcx")));
    // A width of 3 gives 3 / 4 = 0 columns per face.
    EXPECT_FALSE(load(file("narrow.png")));  // faces would have no width
    EXPECT_EQ(pello_load_avatar(nullptr, nullptr), nullptr);
    EXPECT_EQ(qvf_resources, records);  // nothing left registered
}

TEST_F(AvatarTest, ImagesPastTheSizeLimitsAreRefusedBeforeDecoding)
{
    // Blank PNGs, a few kilobytes each, stating sizes no avatar has: wider
    // than four faces of PELLO_AVATAR_MAX_FACE_SIDE, taller than one, or with
    // more pixels than a record may hold.
    struct Case {
        int width, height;
        bool loads;
    } cases[] = {
        {4 * PELLO_AVATAR_MAX_FACE_SIDE, 2, true},
        {4 * PELLO_AVATAR_MAX_FACE_SIDE + 1, 2, false},
        {8, PELLO_AVATAR_MAX_FACE_SIDE + 1, false},
        {8192, 2049, false},
    };
    // Even the loads that succeed here must leave the count of records as it was once their
    // avatars are destroyed.
    int records = qvf_resources;
    for (const Case &c : cases) {
        ASSERT_TRUE(test_write_blank_image(file("big.png"), c.width, c.height));
        Avatar a = load(file("big.png"));
        EXPECT_EQ(a != nullptr, c.loads) << c.width << " x " << c.height;
        if (a) {
            // Face 3, like every face, is width / 4 columns wide, for example
            // PELLO_AVATAR_MAX_FACE_SIDE in the first case.
            EXPECT_EQ(al_get_bitmap_width(face(a, 3)), c.width / 4);
        }
    }
    EXPECT_EQ(qvf_resources, records);
}

TEST_F(AvatarTest, GivenFileInterfaceIsUsedDuringTheLoadOnly)
{
    // These are statics so that the lambda below captures nothing and can convert to the function
    // pointer fi_fopen needs.
    static const ALLEGRO_FILE_INTERFACE *stdio_interface;
    static int opens;
    stdio_interface = al_get_new_file_interface();
    opens = 0;
    // The copied interface differs from the default only in fi_fopen, which counts opens before
    // passing them on.
    ALLEGRO_FILE_INTERFACE counting = *stdio_interface;
    counting.fi_fopen = [](const char *path, const char *mode) -> void * {
        opens++;
        return stdio_interface->fi_fopen(path, mode);
    };
    ASSERT_TRUE(avatar_write_image(file("i.png"), 256, 58));
    ASSERT_TRUE(test_write_file(file("i.ini"), "[Tags]\nname=Eve\n"));
    Avatar a(pello_load_avatar(file("i.png").c_str(), &counting));
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->name, "Eve");
    EXPECT_GE(opens, 2);  // the image and the tag file
    // The load restores the interface that was current before it, so later file operations are not
    // counted.
    EXPECT_EQ(al_get_new_file_interface(), stdio_interface);
}

// A blank avatar has no source image, and its four faces are separate 64 × 58 bitmaps cleared to
// transparent black.
TEST_F(AvatarTest, BlankAvatarHasFourTransparentFacesOfItsOwn)
{
    Avatar a(pello_create_blank_avatar());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->source, nullptr);
    EXPECT_STREQ(a->name, "");
    for (int i = 0; i < 4; i++) {
        ALLEGRO_BITMAP *f = face(a, i);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(al_get_parent_bitmap(f), nullptr);
        EXPECT_EQ(al_get_bitmap_width(f), 64);
        EXPECT_EQ(al_get_bitmap_height(f), 58);
        ASSERT_EQ(a->face[i]->frame_count, 1);
        EXPECT_EQ(a->face[i]->frame[0]->width, 64);
        EXPECT_EQ(a->face[i]->frame[0]->height, 58);
        EXPECT_EQ(test_pixel(f, 0, 0), (TestRGBA{0, 0, 0, 0}));
        EXPECT_EQ(test_pixel(f, 63, 57), (TestRGBA{0, 0, 0, 0}));
    }
}

// The saved image is four 64-wide faces side by side, and the .ini keeps the order name, author,
// comment, writing an empty author as "author=" followed by a newline.
TEST_F(AvatarTest, SaveWritesTheComposedImageAndAllThreeTags)
{
    Avatar a(pello_create_blank_avatar());
    ASSERT_TRUE(a);
    strcpy(a->name, "Zed");
    strcpy(a->comment, "hi");
    ASSERT_TRUE(pello_save_avatar(a.get(), file("x.png").c_str()));

    ALLEGRO_BITMAP *image = al_load_bitmap(file("x.png").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(al_get_bitmap_width(image), 256);
    EXPECT_EQ(al_get_bitmap_height(image), 58);
    al_destroy_bitmap(image);

    std::string ini = test_read_file(file("x.ini"));
    EXPECT_NE(ini.find("[Tags]"), std::string::npos) << ini;
    size_t name = ini.find("name=Zed"), author = ini.find("author="), comment = ini.find("comment=hi");
    ASSERT_NE(name, std::string::npos) << ini;
    ASSERT_NE(author, std::string::npos) << ini;  // empty tag, key kept
    ASSERT_NE(comment, std::string::npos) << ini;
    EXPECT_LT(name, author);
    EXPECT_LT(author, comment);
    EXPECT_EQ(ini.substr(author, 8), "author=\n");
}

// Faces loaded from a 40 × 10 image are 10 wide, so the saved image is 4 × 10 = 40 wide and 10
// tall.
TEST_F(AvatarTest, SavedImageIsFourTimesFaceZerosWidth)
{
    ASSERT_TRUE(avatar_write_image(file("small.png"), 40, 10));
    Avatar a = load(file("small.png"));
    ASSERT_TRUE(a);
    ASSERT_TRUE(pello_save_avatar(a.get(), file("small-out.png").c_str()));
    ALLEGRO_BITMAP *image = al_load_bitmap(file("small-out.png").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(al_get_bitmap_width(image), 40);
    EXPECT_EQ(al_get_bitmap_height(image), 10);
    al_destroy_bitmap(image);
}

// With face 2 removed, columns 128 to 191 are saved transparent; column 193 is pixel (1, 1) of
// face 3, since 193 − 192 = 1.
TEST_F(AvatarTest, MissingFaceIsSavedTransparent)
{
    ASSERT_TRUE(avatar_write_image(file("m.png"), 256, 58));
    Avatar a = load(file("m.png"));
    ASSERT_TRUE(a);
    qvf_destroy_animation(a->face[2]);
    a->face[2] = nullptr;
    ASSERT_TRUE(pello_save_avatar(a.get(), file("m-out.png").c_str()));
    ALLEGRO_BITMAP *image = al_load_bitmap(file("m-out.png").c_str());
    ASSERT_NE(image, nullptr);
    for (int x = 128; x < 192; x += 9)
        for (int y = 0; y < 58; y += 8)
            EXPECT_EQ(test_pixel(image, x, y), (TestRGBA{0, 0, 0, 0})) << x << "," << y;
    TestRGBA kept;
    al_unmap_rgba(avatar_test_color(3, 1, 1), &kept.r, &kept.g, &kept.b, &kept.a);
    EXPECT_EQ(test_pixel(image, 193, 1), kept);
    al_destroy_bitmap(image);
}

// After the round trip each painted opaque pixel keeps its colour, while the transparent pixel
// painted (99, 98, 97, 0) and the untouched pixel (20, 20) both come back as (0, 0, 0, 0).
TEST_F(AvatarTest, SaveThenLoadKeepsOpaquePixelsAndClearsTransparentOnes)
{
    Avatar a(pello_create_blank_avatar());
    ASSERT_TRUE(a);
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    for (int i = 0; i < 4; i++) {
        al_set_target_bitmap(face(a, i));
        al_put_pixel(i, 2 * i, al_map_rgba(10 * i, 200, 30, 255));
        al_put_pixel(63, 57, al_map_rgba(99, 98, 97, 0));  // transparent with a colour
    }
    al_restore_state(&state);
    strcpy(a->author, "Ann");
    ASSERT_TRUE(pello_save_avatar(a.get(), file("rt.png").c_str()));

    Avatar b = load(file("rt.png"));
    ASSERT_TRUE(b);
    EXPECT_STREQ(b->author, "Ann");
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(test_pixel(face(b, i), i, 2 * i),
                  (TestRGBA{static_cast<unsigned char>(10 * i), 200, 30, 255}));
        EXPECT_EQ(test_pixel(face(b, i), 63, 57), (TestRGBA{0, 0, 0, 0}));
        EXPECT_EQ(test_pixel(face(b, i), 20, 20), (TestRGBA{0, 0, 0, 0}));
    }
}

// With all four faces gone the save fails, and no image file is created.
TEST_F(AvatarTest, SaveFailsWithoutAnyFace)
{
    Avatar a(pello_create_blank_avatar());
    ASSERT_TRUE(a);
    for (auto &f : a->face) {
        qvf_destroy_animation(f);
        f = nullptr;
    }
    EXPECT_FALSE(pello_save_avatar(a.get(), file("none.png").c_str()));
    EXPECT_FALSE(al_filename_exists(file("none.png").c_str()));
}

TEST_F(AvatarTest, RebuildMakesNewFacesOnTheSameImage)
{
    ASSERT_TRUE(avatar_write_image(file("r.png"), 256, 58));
    Avatar a = load(file("r.png"));
    ASSERT_TRUE(a);
    QVF_ANIMATION *old = a->face[1];
    // Rebuilding makes faces anew from the source image; called with null it returns false.
    ASSERT_TRUE(pello_rebuild_avatar_from_source(a.get()));
    EXPECT_NE(a->face[1], nullptr);
    (void)old;
    EXPECT_EQ(al_get_parent_bitmap(face(a, 1)), a->source->bitmaps->bitmap[0]);
    expect_face_pixels(face(a, 1), 1);
    EXPECT_FALSE(pello_rebuild_avatar_from_source(nullptr));
}

// The framework unloads and reloads every registered resource when the
// display's textures are lost or drawing halts. The avatar's faces and their
// unsaved edits must come through that untouched.
TEST_F(AvatarTest, FacesAndEditsSurviveResourceUnloadAndReload)
{
    // The same checks run once through the bitmap handler and once through the PCX handler.
    for (const char *name : {"loss.png", "loss.pcx"}) {
        if (std::string(name).find(".pcx") != std::string::npos)
            ASSERT_TRUE(test_write_file(file(name), avatar_pcx_bytes(256, 58)));
        else
            ASSERT_TRUE(avatar_write_image(file(name), 256, 58));
        Avatar a = load(file(name));
        ASSERT_TRUE(a) << name;
        ALLEGRO_BITMAP *image = a->source->bitmaps->bitmap[0];
        ALLEGRO_BITMAP *face0 = face(a, 0);
        // The source image is not found among the registered resources, so the unload and reload
        // below must leave this bitmap and its pixels alone.
        EXPECT_EQ(qvf_find_resource(image), -1) << name;

        ALLEGRO_STATE state;
        al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
        al_set_target_bitmap(face0);
        al_put_pixel(5, 5, al_map_rgba(250, 1, 2, 255));
        al_restore_state(&state);

        qvf_unload_resources();
        qvf_reload_resources();

        // The pointers must be unchanged, and the edit at (5, 5) must show through both the face
        // and the source, because face 0 starts at column 0.
        EXPECT_EQ(a->source->bitmaps->bitmap[0], image) << name;
        EXPECT_EQ(face(a, 0), face0) << name;
        EXPECT_EQ(al_get_parent_bitmap(face0), image) << name;
        EXPECT_EQ(test_pixel(face0, 5, 5), (TestRGBA{250, 1, 2, 255})) << name;
        EXPECT_EQ(test_pixel(image, 5, 5), (TestRGBA{250, 1, 2, 255})) << name;
    }
}

// On a display the image is a video bitmap; Allegro keeps its pixels across
// a lost display only when it was not made with ALLEGRO_NO_PRESERVE_TEXTURE,
// which the resource loaders add.
TEST_F(AvatarTest, OnADisplayTheImageIsAPreservedVideoBitmap)
{
    // The stored state is restored on both the skip path and the normal path, so this test leaves
    // the display and bitmap settings as it found them.
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_NEW_DISPLAY_PARAMETERS |
                               ALLEGRO_STATE_TARGET_BITMAP);
    al_set_new_display_flags(ALLEGRO_WINDOWED);
    ALLEGRO_DISPLAY *display = al_create_display(64, 64);
    if (!display) {
        al_restore_state(&state);
        GTEST_SKIP() << "no display";
    }
    // Applies to bitmaps made from here on, so the loaded image is expected to carry
    // ALLEGRO_NO_PREMULTIPLIED_ALPHA.
    al_set_new_bitmap_flags(ALLEGRO_NO_PREMULTIPLIED_ALPHA);  // the editor's settings
    for (const char *name : {"video.png", "video.pcx"}) {
        if (std::string(name).find(".pcx") != std::string::npos)
            ASSERT_TRUE(test_write_file(file(name), avatar_pcx_bytes(256, 58)));
        else
            ASSERT_TRUE(avatar_write_image(file(name), 256, 58));
        Avatar a = load(file(name));
        ASSERT_TRUE(a) << name;
        ALLEGRO_BITMAP *image = a->source->bitmaps->bitmap[0];
        int flags = al_get_bitmap_flags(image);
        EXPECT_FALSE(flags & ALLEGRO_MEMORY_BITMAP) << name;
        EXPECT_FALSE(flags & ALLEGRO_NO_PRESERVE_TEXTURE) << name;
        EXPECT_TRUE(flags & ALLEGRO_NO_PREMULTIPLIED_ALPHA) << name;

        al_set_target_bitmap(face(a, 3));
        al_put_pixel(1, 1, al_map_rgba(7, 8, 9, 255));
        qvf_unload_resources();
        qvf_reload_resources();
        EXPECT_EQ(a->source->bitmaps->bitmap[0], image) << name;
        // The pixel drawn on face 3 before the unload must still be there after the reload.
        EXPECT_EQ(test_pixel(face(a, 3), 1, 1), (TestRGBA{7, 8, 9, 255})) << name;
        // Moves the target off the avatar's face before the avatar is destroyed at the end of the
        // iteration.
        al_set_target_backbuffer(display);
    }
    al_destroy_display(display);
    al_restore_state(&state);
}

}  // namespace
