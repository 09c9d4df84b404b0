// The resource manager: loading through the handler table, recording, unload
// and reload, cloning by loading again, destroying, and programs' own types.
#include "qvf/animation_file.h"
#include "qvf/file.h"
#include "qvf/record.h"
#include "qvf/resource.h"
#include "qvf_fixtures.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A program handler for a free type: each load makes a counter cell.
int program_loads = 0;
// Refuses a null filename or a negative option. Otherwise it counts the call and returns a new int
// holding option, so a reload, which calls it again with the recorded option, shows in
// program_loads.
void *program_proc(ALLEGRO_FILE *, const char *filename, int option, int, unsigned long)
{
    if (!filename || option < 0)
        return nullptr;
    program_loads++;
    int *cell = static_cast<int *>(al_malloc(sizeof(int)));
    *cell = option;
    return cell;
}
// Frees with al_free to match the al_malloc in program_proc.
void program_destroy(void *resource) { al_free(resource); }

} // namespace

// Each test gets a fresh directory holding a 9x5 PNG. baseline is the record count before the
// test, which TearDown uses to show that every record the test made was removed.
class Resources : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = test_make_temp_dir("resource");
        baseline = qvf_resources;
        ALLEGRO_BITMAP *b = make_pattern_bitmap(9, 5);
        png = dir + "/pattern.png";
        ASSERT_TRUE(al_save_bitmap(png.c_str(), b));
        al_destroy_bitmap(b);
    }
    void TearDown() override { EXPECT_EQ(qvf_resources, baseline) << "records left behind"; }
    std::string dir, png;
    int baseline = 0;
};

// Slots 0 to 4 are preset with both procedures. Later slots are expected to be empty, apart from
// the two the program may fill.
TEST_F(Resources, PresetTableHasFiveTypes)
{
    for (int t = 0; t < 5; t++) {
        EXPECT_NE(qvf_resource_handler[t].proc, nullptr) << t;
        EXPECT_NE(qvf_resource_handler[t].destroy_proc, nullptr) << t;
    }
    EXPECT_EQ(qvf_resource_handler[QVF_RESOURCE_TYPE_BITMAP].proc, qvf_bitmap_resource_handler_proc);
    EXPECT_EQ(qvf_resource_handler[QVF_RESOURCE_TYPE_QVF_FONT_LOAD].destroy_proc,
              qvf_qvf_font_load_resource_handler_destroy_proc);
    for (int t = 5; t < QVF_MAX_RESOURCE_HANDLERS; t++) {
        if (t == 8 || t == 10)
            continue; // the program's palette image types may be registered
        EXPECT_EQ(qvf_resource_handler[t].proc, nullptr) << t;
    }
}

TEST_F(Resources, LoadingTheSameFileTwiceGivesTwoRecords)
{
    ALLEGRO_BITMAP *a = nullptr, *b = nullptr;
    ASSERT_NE(qvf_load_resource(reinterpret_cast<void **>(&a), 0, png.c_str(), 0, 0, 0), nullptr);
    ASSERT_NE(qvf_load_resource(reinterpret_cast<void **>(&b), 0, png.c_str(), 0, 0, 0), nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(qvf_resources, baseline + 2);
    // The record keeps the type, the file name and the address of the caller's variable, which is
    // how unload and reload later write into that variable.
    const QVF_RESOURCE *r = qvf_resource[qvf_find_resource(a)];
    EXPECT_EQ(r->type, 0);
    EXPECT_EQ(std::string(r->filename), png);
    EXPECT_EQ(r->target, reinterpret_cast<void **>(&a));

    // Destroying clears the variable through the recorded target. A second destroy, now of null,
    // finds no record and returns false.
    EXPECT_TRUE(qvf_destroy_resource(a));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(qvf_resources, baseline + 1);
    EXPECT_GE(qvf_find_resource(b), 0);
    EXPECT_FALSE(qvf_destroy_resource(a));
    EXPECT_TRUE(qvf_destroy_resource(b));
}

TEST_F(Resources, FailedLoadsRecordNothing)
{
    // a starts non-null so the test can see that a failed load writes null into it.
    ALLEGRO_BITMAP *a = reinterpret_cast<ALLEGRO_BITMAP *>(0x1);
    EXPECT_EQ(qvf_load_resource(reinterpret_cast<void **>(&a), 0, (dir + "/none.png").c_str(), 0,
                                0, 0),
              nullptr);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(qvf_resources, baseline);
}

TEST_F(Resources, TypeWithoutHandlerKeepsTheVariable)
{
    int marker = 5;
    void *v = &marker;
    // 7 and 15 are slots with no handler, and -1, 16 and 1000 lie outside the handler table. Each
    // gives back the variable untouched and records nothing.
    for (int type : {7, 15, -1, 16, 1000}) {
        EXPECT_EQ(qvf_load_resource(&v, type, png.c_str(), 0, 0, 0), &marker) << type;
        EXPECT_EQ(v, &marker);
    }
    EXPECT_EQ(qvf_resources, baseline);
}

TEST_F(Resources, ProgramTypesCanBeRegistered)
{
    qvf_register_resource_handler(12, program_proc, program_destroy);
    int *cell = nullptr;
    program_loads = 0;
    // Option 42 is stored in the cell. Unload clears cell through its target, and reload calls
    // program_proc again with the same option, giving two loads.
    ASSERT_NE(qvf_load_resource(reinterpret_cast<void **>(&cell), 12, "x", 42, 0, 0), nullptr);
    EXPECT_EQ(*cell, 42);
    qvf_unload_resources();
    EXPECT_EQ(cell, nullptr);
    qvf_reload_resources();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell, 42);
    EXPECT_EQ(program_loads, 2);
    EXPECT_TRUE(qvf_destroy_resource(cell));
    // Clearing slot 12 returns the table to its preset state, which the PresetTableHasFiveTypes
    // test checks.
    qvf_register_resource_handler(12, nullptr, nullptr);
    EXPECT_EQ(qvf_resource_handler[12].proc, nullptr);
}

TEST_F(Resources, UnloadAndReloadGiveNewHandlesOrNullForVanishedFiles)
{
    std::string gone = dir + "/gone.png";
    ASSERT_TRUE(qvf_copy_file(png.c_str(), gone.c_str()));
    ALLEGRO_BITMAP *a = nullptr, *b = nullptr;
    qvf_load_resource(reinterpret_cast<void **>(&a), 0, png.c_str(), 0, 0, 0);
    qvf_load_resource(reinterpret_cast<void **>(&b), 0, gone.c_str(), 0, 0, 0);
    ASSERT_TRUE(a && b);
    qvf_unload_resources();
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    // gone.png is removed while unloaded, so b's reload fails. Its record is kept, and once the
    // file is copied back the next reload fills b.
    remove(gone.c_str());
    qvf_reload_resources();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(al_get_bitmap_width(a), 9);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(qvf_resources, baseline + 2) << "a failed reload keeps its record";
    ASSERT_TRUE(qvf_copy_file(png.c_str(), gone.c_str()));
    qvf_unload_resources();
    qvf_reload_resources();
    EXPECT_NE(b, nullptr) << "tried again at the next reload";
    EXPECT_TRUE(qvf_destroy_resource(a));
    EXPECT_TRUE(qvf_destroy_resource(b));
}

TEST_F(Resources, ReloadUsesTheRecordedFileInterface)
{
    ALLEGRO_BITMAP *a = nullptr;
    qvf_load_resource(reinterpret_cast<void **>(&a), 0, png.c_str(), 0, 0, 0);
    // The file interface current at load time is stored in the record. After reload the global
    // setting must be the same as before, even though reload uses the stored interface.
    EXPECT_EQ(qvf_resource[qvf_find_resource(a)]->file_interface, al_get_new_file_interface());
    const ALLEGRO_FILE_INTERFACE *before = al_get_new_file_interface();
    qvf_unload_resources();
    qvf_reload_resources();
    EXPECT_EQ(al_get_new_file_interface(), before);
    EXPECT_TRUE(qvf_destroy_resource(a));
}

TEST_F(Resources, BitmapOptionOneAtOffsetZeroLoadsTheWholeFileByName)
{
    ALLEGRO_BITMAP *a = nullptr;
    // Option 1 with offset 0 reads the PNG file itself, with no count in front.
    ASSERT_NE(qvf_load_resource(reinterpret_cast<void **>(&a), 0, png.c_str(), 1, 0, 0), nullptr);
    EXPECT_EQ(al_get_bitmap_width(a), 9);
    EXPECT_TRUE(qvf_destroy_resource(a));
}

TEST_F(Resources, BitmapsInsideOtherFilesReloadFromTheirOffset)
{
    // A file holding some bytes, then a counted PNG record, then a bare PNG.
    ALLEGRO_BITMAP *pattern = make_pattern_bitmap(6, 4);
    std::string record =
        write_to_string([&](ALLEGRO_FILE *f) { return qvf_save_bitmap_f(f, pattern); });
    std::string bare = test_read_file(png);
    // The layout is 1234 filler bytes, then a counted record, then a bare PNG, so each resource
    // begins at a known offset.
    std::string bytes = std::string(1234, 'z') + record + bare;
    std::string packed = dir + "/packed.bin";
    ASSERT_TRUE(test_write_file(packed, bytes));

    ALLEGRO_FILE *f = al_fopen(packed.c_str(), "rb");
    // Both loads read from the open file at its current position. The first consumes the counted
    // record and leaves the position at the bare PNG, so the second offset is 1234 +
    // record.size().
    al_fseek(f, 1234, ALLEGRO_SEEK_SET);
    ALLEGRO_BITMAP *counted = nullptr, *plain = nullptr;
    ASSERT_NE(qvf_load_resource_f(reinterpret_cast<void **>(&counted), 0, f, packed.c_str(), 0, 0),
              nullptr);
    // Option 1 reads the bare PNG that follows the record.
    ASSERT_NE(qvf_load_resource_f(reinterpret_cast<void **>(&plain), 0, f, packed.c_str(), 1, 0),
              nullptr);
    al_fclose(f);
    EXPECT_EQ(qvf_resource[qvf_find_resource(counted)]->offset, 1234u);
    EXPECT_EQ(qvf_resource[qvf_find_resource(plain)]->offset, 1234u + record.size());

    ALLEGRO_BITMAP *copy = nullptr;
    // Cloning loads again from counted's recorded file and offset, so the copy is a new bitmap
    // with its own record at offset 1234.
    ASSERT_NE(qvf_clone_resource(reinterpret_cast<void **>(&copy), counted), nullptr);
    EXPECT_NE(copy, counted);
    EXPECT_TRUE(same_pixels(copy, pattern));
    EXPECT_EQ(qvf_resource[qvf_find_resource(copy)]->offset, 1234u) << "the clone has its own record";

    qvf_unload_resources();
    // Each reload opens packed.bin again and starts at its recorded offset, so the three bitmaps
    // come back with their own contents.
    qvf_reload_resources();
    ASSERT_TRUE(counted && plain && copy);
    EXPECT_TRUE(same_pixels(counted, pattern));
    EXPECT_EQ(al_get_bitmap_width(plain), 9);

    for (ALLEGRO_BITMAP *b : {counted, plain, copy})
        EXPECT_TRUE(qvf_destroy_resource(b));
    al_destroy_bitmap(pattern);
}

TEST_F(Resources, CloneOfAnUnknownResourceKeepsTheVariable)
{
    // A bitmap made outside the manager has no record. Cloning it or null gives null, and
    // unloading it returns index -1.
    ALLEGRO_BITMAP *loose = make_pattern_bitmap(2, 2);
    void *v = nullptr;
    EXPECT_EQ(qvf_clone_resource(&v, loose), nullptr);
    EXPECT_EQ(qvf_clone_resource(&v, nullptr), nullptr);
    EXPECT_EQ(qvf_unload_resource(loose), -1);
    al_destroy_bitmap(loose);
}

TEST_F(Resources, UnloadKeepsTheRecordAndRemoveDropsIt)
{
    ALLEGRO_BITMAP *a = nullptr;
    qvf_load_resource(reinterpret_cast<void **>(&a), 0, png.c_str(), 0, 0, 0);
    ALLEGRO_BITMAP *handle = a;
    // Unloading returns the record's index and clears the variable, but keeps the record for a
    // later reload. Removing by that index drops the record.
    int index = qvf_unload_resource(handle);
    EXPECT_GE(index, 0);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(qvf_resources, baseline + 1);
    qvf_remove_resource(index);
    EXPECT_EQ(qvf_resources, baseline);
}

TEST_F(Resources, NamesTooLongForTheRecordLoadButStayUntracked)
{
    std::string deep = dir;
    // Each pass adds 31 characters ("/" and 30 letters) and creates that level before the next,
    // giving a path of more than 300 characters.
    while (deep.size() < 300) {
        deep += "/dddddddddddddddddddddddddddddd";
        ALLEGRO_PATH *p = al_create_path_for_directory(deep.c_str());
        al_make_directory(al_path_cstr(p, '/'));
        al_destroy_path(p);
    }
    std::string name = deep + "/p.png";
    ASSERT_TRUE(qvf_copy_file(png.c_str(), name.c_str()));
    ALLEGRO_BITMAP *a = nullptr;
    // The load still returns a bitmap but records nothing, so it is released with
    // al_destroy_bitmap rather than through the manager.
    ASSERT_NE(qvf_load_resource(reinterpret_cast<void **>(&a), 0, name.c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(qvf_resources, baseline);
    al_destroy_bitmap(a);
}

TEST_F(Resources, AFullListStillLoadsButDoesNotTrack)
{
    qvf_register_resource_handler(13, program_proc, program_destroy);
    // MAX - baseline loads fill the list, and the one extra load must still succeed without a
    // record.
    std::vector<int *> cells(QVF_MAX_RESOURCES - baseline + 1, nullptr);
    for (int *&c : cells)
        ASSERT_NE(qvf_load_resource(reinterpret_cast<void **>(&c), 13, "x", 1, 0, 0), nullptr);
    EXPECT_EQ(qvf_resources, QVF_MAX_RESOURCES);
    EXPECT_EQ(qvf_find_resource(cells.back()), -1);
    // The untracked cell has no record to destroy, so it is freed directly and removed from the
    // list before the loop destroys the rest.
    al_free(cells.back());
    cells.pop_back();
    for (int *c : cells)
        EXPECT_TRUE(qvf_destroy_resource(c));
    qvf_register_resource_handler(13, nullptr, nullptr);
}

TEST_F(Resources, MovedTargetsFollowTheHandle)
{
    ALLEGRO_BITMAP *slots[2] = {nullptr, nullptr};
    qvf_load_resource(reinterpret_cast<void **>(&slots[1]), 0, png.c_str(), 0, 0, 0);
    slots[0] = slots[1];
    slots[1] = nullptr;
    // The record's target is moved from slots[1] to slots[0]. Unload and reload then write only
    // slots[0], and slots[1] stays null.
    qvf_move_resource_target(reinterpret_cast<void **>(&slots[1]), reinterpret_cast<void **>(&slots[0]));
    qvf_unload_resources();
    EXPECT_EQ(slots[0], nullptr);
    qvf_reload_resources();
    EXPECT_NE(slots[0], nullptr);
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_TRUE(qvf_destroy_resource(slots[0]));
}

TEST_F(Resources, TrueTypeFontInsideAnotherFile)
{
    std::string ttf = test_read_file(test_data_dir() + "/Signpgsc.ttf");
    ASSERT_FALSE(ttf.empty());
    std::string packed = dir + "/font.pack";
    // The font file sits behind 100 filler bytes. It is loaded at size option 18 from offset 100,
    // and reload must reopen it at that offset to give the same text width.
    ASSERT_TRUE(test_write_file(packed, std::string(100, 'p') + ttf));
    ALLEGRO_FONT *font = nullptr;
    ASSERT_NE(qvf_load_resource(reinterpret_cast<void **>(&font), QVF_RESOURCE_TYPE_FONT,
                                packed.c_str(), 18, 0, 100),
              nullptr);
    const int width = al_get_text_width(font, "Pello");
    EXPECT_GT(width, 0);
    qvf_unload_resources();
    qvf_reload_resources();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(al_get_text_width(font, "Pello"), width);
    EXPECT_TRUE(qvf_destroy_resource(font));
    // Not a font at that place: nothing loaded, nothing recorded.
    EXPECT_EQ(qvf_load_resource(reinterpret_cast<void **>(&font), QVF_RESOURCE_TYPE_FONT,
                                packed.c_str(), 18, 0, 50),
              nullptr);
}

TEST_F(Resources, FontHandlersRefuseWhatTheyCannotReload)
{
    std::string ttf = test_data_dir() + "/Signpgsc.ttf";
    ALLEGRO_FILE *f = al_fopen(ttf.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    struct Case {
        int type;
        unsigned long offset;
        bool with_file;
    };
    const Case cases[] = {{QVF_RESOURCE_TYPE_FONT, 0, true},
                          {QVF_RESOURCE_TYPE_QVF_FONT_GEN, 0, true},
                          {QVF_RESOURCE_TYPE_QVF_FONT_GEN, 4, false},
                          {QVF_RESOURCE_TYPE_QVF_FONT_LOAD, 0, true},
                          {QVF_RESOURCE_TYPE_QVF_FONT_LOAD, 4, false}};
    for (const Case &c : cases) {
        // Each handler is called directly with an open file at offset 0, or with no file at offset
        // 4. The test expects every one of these combinations to be refused with null.
        void *r = qvf_resource_handler[c.type].proc(c.with_file ? f : nullptr, ttf.c_str(), 12, 0,
                                                    c.offset);
        EXPECT_EQ(r, nullptr) << c.type << " " << c.offset;
    }
    al_fclose(f);
}

TEST_F(Resources, HandlersLeaveTheNewBitmapSettingsAsTheyWere)
{
    const int flags = al_get_new_bitmap_flags(), format = al_get_new_bitmap_format();
    ALLEGRO_BITMAP *a = nullptr;
    qvf_load_resource(reinterpret_cast<void **>(&a), 0, png.c_str(), 0, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(al_get_new_bitmap_flags(), flags);
    EXPECT_EQ(al_get_new_bitmap_format(), format);
    // The loaded bitmap carries ALLEGRO_NO_PRESERVE_TEXTURE, yet the new-bitmap settings are the
    // same afterwards, so the handler restores them after loading.
    EXPECT_TRUE(al_get_bitmap_flags(a) & ALLEGRO_NO_PRESERVE_TEXTURE);
    EXPECT_TRUE(qvf_destroy_resource(a));
}
