// The undo history's own snapshot files: every pixel's four bytes come back
// through the snapshot reader and through Allegro's PNG reader alike, and a
// damaged or foreign file is never shown as a wrong picture: the snapshot
// reader refuses it, and the general loader either reads it as the PNG it is
// or refuses it too.
#include "editor/picture/undo_snapshot.h"

#include "editor/picture/avatar.h"
#include "qvf/animation.h"
#include "support/test_support.h"
#include "tests/editor/command_fixture.h"
#include "tests/editor/editor_state.h"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_memfile.h>
#include <gtest/gtest.h>

#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

enum Pattern { RUNS, NOISE, TRANSLUCENT };

// A picture `width` x `height` of the kind asked for: runs of one pixel of
// lengths 1 to 300 (matches cut at every length a match can have), random
// bytes (which the writer stores as they are), or every alpha level.
ALLEGRO_BITMAP *make_picture(int width, int height, Pattern pattern, uint32_t seed)
{
    ALLEGRO_BITMAP *image = al_create_bitmap(width, height);
    if (!image)
        return nullptr;
    ALLEGRO_LOCKED_REGION *region = al_lock_bitmap(image, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    uint32_t random = seed;
    auto next = [&random] {
        random = random * 1664525u + 1013904223u;
        return random >> 8;
    };
    int run_left = 0, run_length = 0;
    uint32_t run_pixel = 0;
    for (int y = 0; y < height; y++) {
        uint8_t *row = static_cast<uint8_t *>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch;
        for (int x = 0; x < width; x++) {
            uint32_t v = next();
            if (pattern == RUNS) {
                if (run_left == 0) {
                    run_length = run_length % 300 + 1;
                    run_left = run_length;
                    run_pixel = next() | (next() & 1 ? 0xFF000000u : 0u);
                }
                run_left--;
                v = run_pixel;
            } else if (pattern == TRANSLUCENT) {
                v = (v & 0x00FFFFFFu) | static_cast<uint32_t>((x + y * width) & 0xFF) << 24;
            } else {
                v ^= next() << 24;
            }
            memcpy(row + x * 4, &v, 4);
        }
    }
    al_unlock_bitmap(image);
    return image;
}

class UndoSnapshot : public testing::Test {
protected:
    std::string dir;
    ALLEGRO_STATE state;
    void SetUp() override
    {
        al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
        dir = test_make_temp_dir("snapshot");
        ASSERT_FALSE(dir.empty());
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
        undo_release_spare_image();
    }
    void TearDown() override
    {
        undo_release_spare_image();
        al_restore_state(&state);
    }

    // Reads `bytes` with the snapshot reader; the pixels, or "refused".
    static std::string read_bytes(const std::string &bytes, ALLEGRO_BITMAP *reuse = nullptr,
                                  ALLEGRO_BITMAP **kept = nullptr)
    {
        if (bytes.empty())
            return "refused";  // Allegro's memory files cannot be empty
        std::vector<char> copy(bytes.begin(), bytes.end());
        ALLEGRO_FILE *f = al_open_memfile(copy.data(), static_cast<int64_t>(copy.size()), "rb");
        if (!f)
            return "no memory file";
        ALLEGRO_BITMAP *image = undo_read_snapshot_image_f(f, reuse);
        al_fclose(f);
        if (!image)
            return "refused";
        std::string pixels = test_pixels(image);
        if (kept)
            *kept = image;
        else if (image != reuse)
            al_destroy_bitmap(image);
        return pixels;
    }
};

TEST_F(UndoSnapshot, EveryPixelComesBackThroughBothReaders)
{
    const struct {
        int face_width, face_height;
        Pattern pattern;
    } cases[] = {
        {64, 58, RUNS},   {64, 58, NOISE},  {64, 58, TRANSLUCENT}, {1, 1, RUNS},     {1, 3, NOISE},
        {300, 40, RUNS},  {5, 200, RUNS},   {4100, 2, NOISE},      {4100, 3, RUNS},  {2000, 70, RUNS},
        {700, 90, TRANSLUCENT},
    };
    uint32_t seed = 1;
    for (const auto &c : cases) {
        const std::string what = std::to_string(c.face_width) + " x " + std::to_string(c.face_height) +
                                 " pattern " + std::to_string(c.pattern);
        ALLEGRO_BITMAP *image = make_picture(4 * c.face_width, c.face_height, c.pattern, seed++);
        ASSERT_NE(image, nullptr) << what;
        const std::string want = test_pixels(image);
        PELLO_AVATAR *avatar = pello_create_avatar_from_image(image, (dir + "/source.png").c_str());
        ASSERT_NE(avatar, nullptr) << what;
        const std::string path = dir + "/undo_000.png";
        ASSERT_TRUE(undo_write_snapshot(avatar, path.c_str())) << what;
        pello_destroy_avatar(avatar);

        const std::string bytes = test_read_file(path);
        EXPECT_TRUE(read_bytes(bytes) == want) << what;
        ALLEGRO_BITMAP *general = al_load_bitmap(path.c_str());
        ASSERT_NE(general, nullptr) << what << ": not a PNG Allegro reads";
        EXPECT_TRUE(test_pixels(general) == want) << what << ": Allegro's PNG reader";
        al_destroy_bitmap(general);
        // Noise is stored, so the file is hardly larger than the pixels; runs
        // take a small part of them.
        const size_t raw = static_cast<size_t>(c.face_height) * (16 * c.face_width + 1);
        if (c.pattern == NOISE) {
            EXPECT_LT(bytes.size(), raw + raw / 50 + 200) << what;
        }
        if (c.pattern == RUNS && c.face_width >= 300) {
            EXPECT_LT(bytes.size(), raw / 4) << what;
        }
    }
}

// Faces smaller than the first, or missing, leave transparent pixels; the
// faces of a blank avatar are bitmaps of their own.
TEST_F(UndoSnapshot, SmallerAndMissingFacesAreTransparent)
{
    PELLO_AVATAR *avatar = pello_create_blank_avatar();
    ASSERT_NE(avatar, nullptr);
    ALLEGRO_BITMAP *small = make_picture(30, 20, TRANSLUCENT, 7);
    ALLEGRO_BITMAP *first = make_picture(64, 58, RUNS, 8);
    al_destroy_bitmap(avatar->face[1]->bitmaps->bitmap[0]);
    avatar->face[1]->bitmaps->bitmap[0] = small;
    al_destroy_bitmap(avatar->face[0]->bitmaps->bitmap[0]);
    avatar->face[0]->bitmaps->bitmap[0] = first;
    qvf_destroy_animation(avatar->face[3]);
    avatar->face[3] = nullptr;
    const std::string path = dir + "/undo_000.png";
    ASSERT_TRUE(undo_write_snapshot(avatar, path.c_str()));

    ALLEGRO_BITMAP *read = nullptr;
    ASSERT_NE(read_bytes(test_read_file(path), nullptr, &read), "refused");
    ASSERT_EQ(al_get_bitmap_width(read), 256);
    ASSERT_EQ(al_get_bitmap_height(read), 58);
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 256; x++) {
            TestRGBA want{0, 0, 0, 0};
            if (x < 64)
                want = test_pixel(first, x, y);
            else if (x >= 64 && x < 94 && y < 20)
                want = test_pixel(small, x - 64, y);
            ASSERT_EQ(test_pixel(read, x, y), want) << x << ", " << y;
        }
    al_destroy_bitmap(read);
    pello_destroy_avatar(avatar);
}

// A snapshot takes the place of an older file of its name (and of the tag
// file beside it) as a new file: a longer old file leaves nothing behind, and
// a symbolic link is replaced, not written through.
TEST_F(UndoSnapshot, ASnapshotReplacesTheOldFileOfItsName)
{
    ALLEGRO_BITMAP *image = make_picture(4 * 20, 6, RUNS, 41);
    const std::string want = test_pixels(image);
    PELLO_AVATAR *avatar = pello_create_avatar_from_image(image, (dir + "/a.png").c_str());
    ASSERT_NE(avatar, nullptr);
    const std::string path = dir + "/undo_000.png", tags = dir + "/undo_000.ini", other = dir + "/other.png";
    const std::string old(100000, 'x');
    ASSERT_TRUE(test_write_file(path, old));
    ASSERT_TRUE(test_write_file(tags, old));
    ASSERT_TRUE(undo_write_snapshot(avatar, path.c_str()));
    EXPECT_TRUE(read_bytes(test_read_file(path)) == want);
    EXPECT_LT(test_read_file(tags).size(), 1000u);

    ASSERT_TRUE(test_write_file(other, old));
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink(other.c_str(), path.c_str()), 0);
    ASSERT_TRUE(undo_write_snapshot(avatar, path.c_str()));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_TRUE(read_bytes(test_read_file(path)) == want);
    EXPECT_TRUE(test_read_file(other) == old);
    pello_destroy_avatar(avatar);
}

// The reader fills a bitmap it is given when it has the size and kind of the
// bitmap it would make, and makes its own otherwise.
TEST_F(UndoSnapshot, AFittingBitmapIsReused)
{
    ALLEGRO_BITMAP *image = make_picture(256, 58, TRANSLUCENT, 3);
    const std::string want = test_pixels(image);
    PELLO_AVATAR *avatar = pello_create_avatar_from_image(image, (dir + "/a.png").c_str());
    ASSERT_TRUE(undo_write_snapshot(avatar, (dir + "/undo_000.png").c_str()));
    pello_destroy_avatar(avatar);
    const std::string bytes = test_read_file(dir + "/undo_000.png");

    ALLEGRO_BITMAP *fitting = make_picture(256, 58, NOISE, 4);
    ALLEGRO_BITMAP *got = nullptr;
    EXPECT_TRUE(read_bytes(bytes, fitting, &got) == want);
    EXPECT_EQ(got, fitting);
    ALLEGRO_BITMAP *other = make_picture(128, 58, NOISE, 5);
    EXPECT_TRUE(read_bytes(bytes, other, &got) == want);
    EXPECT_NE(got, other);
    EXPECT_EQ(al_get_bitmap_width(got), 256);
    al_destroy_bitmap(got);
    al_destroy_bitmap(other);
    al_destroy_bitmap(fitting);
}

// Every byte of a snapshot matters: the file cut short anywhere, any byte
// changed, anything after its end, is refused by the snapshot reader.
TEST_F(UndoSnapshot, DamagedSnapshotsAreRefused)
{
    for (Pattern pattern : {RUNS, NOISE}) {
        ALLEGRO_BITMAP *image = make_picture(4 * 9, 5, pattern, 11);
        PELLO_AVATAR *avatar = pello_create_avatar_from_image(image, (dir + "/a.png").c_str());
        ASSERT_TRUE(undo_write_snapshot(avatar, (dir + "/undo_000.png").c_str()));
        pello_destroy_avatar(avatar);
        const std::string bytes = test_read_file(dir + "/undo_000.png");
        ASSERT_NE(read_bytes(bytes), "refused");
        int accepted = 0;
        for (size_t cut = 0; cut < bytes.size(); cut++)
            accepted += read_bytes(bytes.substr(0, cut)) != "refused";
        EXPECT_EQ(accepted, 0) << "files cut short";
        for (size_t at = 0; at < bytes.size(); at++)
            for (int bit : {0x01, 0x80, 0xFF}) {
                std::string damaged = bytes;
                damaged[at] = static_cast<char>(damaged[at] ^ bit);
                EXPECT_EQ(read_bytes(damaged), "refused") << "byte " << at << " ^ " << bit;
            }
        EXPECT_EQ(read_bytes(bytes + '\0'), "refused");
        EXPECT_EQ(read_bytes(bytes + bytes), "refused");
    }
}

// On a display the faces are video bitmaps: the snapshot is written from
// them and read back into one, every pixel's four bytes kept.
TEST_F(UndoSnapshot, VideoBitmapsKeepEveryPixel)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_NEW_DISPLAY_PARAMETERS |
                               ALLEGRO_STATE_DISPLAY | ALLEGRO_STATE_TARGET_BITMAP);
    al_set_new_display_flags(0);
    ALLEGRO_DISPLAY *display = al_create_display(64, 64);
    ASSERT_NE(display, nullptr) << "the tests run under an X server";
    ALLEGRO_BITMAP *memory = make_picture(4 * 300, 40, TRANSLUCENT, 31);
    const std::string want = test_pixels(memory);
    al_set_new_bitmap_flags(ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    ALLEGRO_BITMAP *image = al_clone_bitmap(memory);
    al_destroy_bitmap(memory);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(al_get_bitmap_flags(image) & ALLEGRO_MEMORY_BITMAP);
    PELLO_AVATAR *avatar = pello_create_avatar_from_image(image, (dir + "/a.png").c_str());
    ASSERT_NE(avatar, nullptr);
    const std::string path = dir + "/undo_000.png";
    ASSERT_TRUE(undo_write_snapshot(avatar, path.c_str()));
    pello_destroy_avatar(avatar);
    PELLO_AVATAR *read = undo_read_snapshot(path.c_str());
    ASSERT_NE(read, nullptr);
    ALLEGRO_BITMAP *picture = read->source->bitmaps->bitmap[0];
    EXPECT_FALSE(al_get_bitmap_flags(picture) & ALLEGRO_MEMORY_BITMAP);
    EXPECT_TRUE(test_pixels(picture) == want);
    // Read again into the memory of the first.
    undo_destroy_keeping_image(read);
    read = undo_read_snapshot(path.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(test_pixels(read->source->bitmaps->bitmap[0]) == want);
    pello_destroy_avatar(read);
    undo_release_spare_image();
    al_destroy_display(display);
    al_restore_state(&state);
}

const uint8_t png_signature_for_tests[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::string chunk(const std::string &type, const std::string &data)
{
    std::string out;
    auto put32 = [&out](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(v >> shift);
    };
    put32(static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    put32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(body.data()), body.size())));
    return out;
}

// Well-formed PNG files of other layouts are not the snapshot reader's: an
// extra chunk, rows compressed by another encoder, a size past the avatar
// limits (refused before any pixel is made).
TEST_F(UndoSnapshot, OtherLayoutsAreLeftToTheGeneralLoader)
{
    ALLEGRO_BITMAP *image = make_picture(64, 10, RUNS, 21);
    PELLO_AVATAR *avatar = pello_create_avatar_from_image(al_clone_bitmap(image), (dir + "/a.png").c_str());
    ASSERT_TRUE(undo_write_snapshot(avatar, (dir + "/undo_000.png").c_str()));
    pello_destroy_avatar(avatar);
    const std::string ours = test_read_file(dir + "/undo_000.png");
    const size_t end_chunk = ours.size() - 12;
    EXPECT_EQ(read_bytes(ours.substr(0, end_chunk) + chunk("tEXt", std::string("Comment\0hi", 10)) +
                         ours.substr(end_chunk)),
              "refused");
    ASSERT_TRUE(al_save_bitmap((dir + "/allegro.png").c_str(), image));
    EXPECT_EQ(read_bytes(test_read_file(dir + "/allegro.png")), "refused");
    // Sizes past the avatar limits, not four faces wide, or empty.
    const uint32_t sizes[][2] = {{65540, 1}, {8, 16385}, {65536, 1024}, {7, 1}, {0, 1}, {8, 0}};
    for (const auto &size : sizes) {
        std::string ihdr = ours.substr(16, 13);
        for (int i = 0; i < 4; i++) {
            ihdr[i] = static_cast<char>(size[0] >> (24 - 8 * i));
            ihdr[4 + i] = static_cast<char>(size[1] >> (24 - 8 * i));
        }
        EXPECT_EQ(read_bytes(ours.substr(0, 8) + chunk("IHDR", ihdr) + ours.substr(33)), "refused")
            << size[0] << " x " << size[1];
    }
    al_destroy_bitmap(image);
}

// A zlib stream in fixed codes, written symbol by symbol.
struct FixedCodeStream {
    std::string bytes = std::string("\x78\x01", 2);
    uint64_t bits = 0;
    int count = 0;

    void put(uint32_t value, int n)
    {
        bits |= static_cast<uint64_t>(value) << count;
        for (count += n; count >= 8; count -= 8, bits >>= 8)
            bytes += static_cast<char>(bits & 0xFF);
    }
    void put_code(uint32_t code, int n)  // most significant bit first
    {
        for (int i = n - 1; i >= 0; i--)
            put((code >> i) & 1, 1);
    }
    void symbol(int s)
    {
        if (s < 144)
            put_code(0x30 + s, 8);
        else if (s < 256)
            put_code(0x190 + s - 144, 9);
        else
            put_code(s - 256, 7);  // up to 279
    }
    void block(bool last)
    {
        put(last ? 1 : 0, 1);
        put(1, 2);
    }
    void match(int length)  // 3 to 10 bytes at distance 4
    {
        symbol(254 + length);
        put_code(3, 5);
    }
    std::string finish(const std::string &rows)
    {
        if (count > 0)
            put(0, 8 - count);
        const uint32_t adler = static_cast<uint32_t>(
            adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(rows.data()), static_cast<uInt>(rows.size())));
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>(adler >> shift);
        return bytes;
    }
};

// A match must have four bytes of the picture before it, wherever the blocks
// before it ended: a stream whose match reaches back before the first byte
// is refused, as zlib refuses it.
TEST_F(UndoSnapshot, AMatchBeforeTheFourthByteIsRefused)
{
    // Four faces of one pixel, two rows: the first row's pixels are all
    // (7, 0, 0, 0), the second's four different ones.
    std::string rows = std::string(1, '\0');
    for (int i = 0; i < 4; i++)
        rows += std::string("\x07\0\0\0", 4);
    const std::string second_row = std::string("\0\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 17);
    rows += second_row;
    std::string ihdr("\0\0\0\x04\0\0\0\x02\x08\x06\0\0\0", 13);
    // `literals` bytes of the first row in a block of their own, then the
    // rest of it as matches, then the second row as literals.
    auto png = [&](int literals) {
        FixedCodeStream z;
        z.block(false);
        for (int i = 0; i < literals; i++)
            z.symbol(static_cast<uint8_t>(rows[i]));
        z.symbol(256);
        z.block(true);
        for (int left = 17 - literals; left > 0;) {
            const int n = left > 10 ? (left - 10 >= 3 ? 10 : left - 3) : left;
            z.match(n);
            left -= n;
        }
        for (char c : second_row)
            z.symbol(static_cast<uint8_t>(c));
        z.symbol(256);
        return std::string(reinterpret_cast<const char *>(png_signature_for_tests), 8) + chunk("IHDR", ihdr) +
               chunk("IDAT", z.finish(rows)) + chunk("IEND", "");
    };
    const std::string good = png(5), bad = png(2);
    const std::string pixels = read_bytes(good);
    ASSERT_NE(pixels, "refused");
    EXPECT_EQ(pixels.substr(0, 4), std::string("\x07\0\0\0", 4));
    EXPECT_EQ(read_bytes(bad), "refused");
    std::vector<char> copy(bad.begin(), bad.end());
    ALLEGRO_FILE *f = al_open_memfile(copy.data(), static_cast<int64_t>(copy.size()), "rb");
    ALLEGRO_BITMAP *general = al_load_bitmap_f(f, ".png");
    al_fclose(f);
    EXPECT_EQ(general, nullptr) << "zlib takes a match before the fourth byte";
    if (general)
        al_destroy_bitmap(general);
}

// The history: a step onto a snapshot that is damaged changes nothing, and
// a snapshot that is a PNG of another layout is still read (by the general
// loader) with every pixel.
class UndoSnapshotHistory : public CommandTest {
protected:
    std::string history(const std::string &name) const { return std::string(undo_history_directory()) + name; }
};

TEST_F(UndoSnapshotHistory, DamagedStepsChangeNothingAndOtherPngsStillLoad)
{
    // The editor's bitmaps: straight alpha, as the general loader must keep it.
    ALLEGRO_STATE flags;
    al_store_state(&flags, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    ALLEGRO_BITMAP *face = pello_avatar_face_bitmap(app->avatar, 0);
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(face);
    al_put_pixel(3, 4, al_map_rgba(255, 0, 0, 128));
    al_restore_state(&state);
    const std::string before = test_pixels(face);
    ASSERT_TRUE(undo_store(app));
    al_set_target_bitmap(face);
    al_put_pixel(5, 6, al_map_rgba(0, 0, 255, 255));
    al_restore_state(&state);
    const std::string after = test_pixels(face);
    const std::string good = test_read_file(history("undo_000.png"));
    ASSERT_FALSE(good.empty());

    const size_t middle = good.size() / 2;
    const std::vector<std::string> damaged = {
        good.substr(0, middle), good.substr(0, good.size() - 1), std::string(),
        good.substr(0, 40) + std::string(1, static_cast<char>(good[40] ^ 0x10)) + good.substr(41),
        good.substr(0, middle) + std::string(1, static_cast<char>(good[middle] ^ 0x01)) + good.substr(middle + 1)};
    for (size_t i = 0; i < damaged.size(); i++) {
        ASSERT_TRUE(test_write_file(history("undo_000.png"), damaged[i]));
        EXPECT_FALSE(undo_restore(app)) << "damage " << i;
        EXPECT_EQ(undo_states, 1);
        EXPECT_EQ(redo_states, 0);
        EXPECT_TRUE(test_pixels(pello_avatar_face_bitmap(app->avatar, 0)) == after) << "damage " << i;
    }

    // Bytes after the end chunk: not the snapshot reader's, but the PNG
    // before them is whole, and it is what comes back.
    ASSERT_TRUE(test_write_file(history("undo_000.png"), good + "x"));
    ASSERT_TRUE(undo_restore(app));
    EXPECT_TRUE(test_pixels(pello_avatar_face_bitmap(app->avatar, 0)) == before);
    ASSERT_TRUE(redo_restore(app));
    EXPECT_TRUE(test_pixels(pello_avatar_face_bitmap(app->avatar, 0)) == after);

    // The same picture written by Allegro's PNG writer: read the general way.
    ASSERT_TRUE(test_write_file(history("undo_000.png"), good));
    PELLO_AVATAR *copy = pello_load_avatar(history("undo_000.png").c_str(), nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(al_save_bitmap(history("undo_000.png").c_str(), copy->source->bitmaps->bitmap[0]));
    pello_destroy_avatar(copy);
    ASSERT_TRUE(undo_restore(app));
    EXPECT_TRUE(test_pixels(pello_avatar_face_bitmap(app->avatar, 0)) == before);
    ASSERT_TRUE(redo_restore(app));
    EXPECT_TRUE(test_pixels(pello_avatar_face_bitmap(app->avatar, 0)) == after);
    al_restore_state(&flags);
}

}  // namespace
