// Files that do not load, through Open (the menu and the command line's
// way in) and Load Image: the error box names the file and says why, and
// nothing is decoded that an avatar would be refused for.
#include "tests/editor/avatar_files.h"
#include "tests/editor/command_fixture.h"

#include "editor/picture/image_files.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/image_commands.h"

#include <sys/stat.h>

#include <chrono>

namespace {

struct RefusedFile {
    const char *what;
    const char *name;
    std::function<bool(const std::string &path)> make;
    const char *reason; // a part of the box's text
};

std::string png_case(const char *name)
{
    return test_read_file(test_source_dir() + "/tests/editor/png_cases/" + name);
}

// Every way a file can fail to load, with the reason the user is given.
const std::vector<RefusedFile> &refused_files()
{
    static const std::vector<RefusedFile> files = {
        {"missing", "gone.png", [](const std::string &) { return true; }, "No such file or directory"},
        {"empty", "av.png", [](const std::string &p) { return test_write_file(p, ""); }, "The file is empty."},
        {"a folder", "folder.png", [](const std::string &p) { return mkdir(p.c_str(), 0700) == 0; },
         "It is a folder, not a file."},
        {"no image", "words.png", [](const std::string &p) { return test_write_file(p, "just some words"); },
         "not an image the editor can read"},
        {"a text chunk claiming 2 GB", "huge.png",
         [](const std::string &p) { return test_write_file(p, png_case("text_claims_2gb.png")); },
         "claims more bytes than the file holds"},
        // Only the header is read: a small PNG whose header states the size.
        {"12000 x 12000 pixels", "big.png",
         [](const std::string &p) {
             if (!test_write_blank_image(p, 5, 5))
                 return false;
             std::string bytes = test_read_file(p);
             for (int at : {16, 20})
                 bytes.replace(at, 4, std::string("\0\0\x2e\xe0", 4)); // 12000
             return test_write_file(p, bytes);
         },
         "The image is 12000 x 12000 pixels"},
        {"picture data damaged", "broken.png",
         [](const std::string &p) {
             if (!avatar_write_image(p, 256, 58))
                 return false;
             std::string bytes = test_read_file(p);
             const size_t data = bytes.find("IDAT") + 4;
             for (size_t i = data; i < data + 16 && i < bytes.size(); i++)
                 bytes[i] = '\x55';
             return test_write_file(p, bytes);
         },
         "picture data is damaged"},
    };
    return files;
}

class RefusedFiles : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        app_load_pixels_as_stored();
        for (const RefusedFile &f : refused_files())
            ASSERT_TRUE(f.make(file(f.name))) << f.what;
    }

    // The one error box shown since the last call, as "heading: text".
    std::string error_box()
    {
        std::string shown;
        for (const FakeMessageBox &box : fake_message_boxes) {
            EXPECT_TRUE(box.flags & ALLEGRO_MESSAGEBOX_ERROR);
            shown += (shown.empty() ? "" : " | ") + box.heading + ": " + box.text;
        }
        EXPECT_EQ(fake_message_boxes.size(), 1u) << shown;
        fake_message_boxes.clear();
        return shown;
    }
};

TEST_F(RefusedFiles, OpenSaysWhichFileDidNotLoadAndWhy)
{
    for (bool from_menu : {true, false}) {
        for (const RefusedFile &f : refused_files()) {
            const std::string path = file(f.name);
            if (from_menu) {
                fake_file_answers.push_back(path);
                ui_menu_proc_file_open(0, app);
            } else {
                EXPECT_FALSE(ui_open_avatar_file(app, path.c_str()));
            }
            const std::string box = error_box();
            const std::string how = std::string(from_menu ? "menu, " : "command line, ") + f.what;
            EXPECT_EQ(box.find("Open failed: The avatar " + path + " could not be opened."), 0u) << how << ": " << box;
            EXPECT_NE(box.find(f.reason), std::string::npos) << how << ": " << box;
            EXPECT_EQ(app->avatar, nullptr) << how;
        }
    }
    // A narrow image loads as no avatar either, and says so.
    ASSERT_TRUE(avatar_write_png(file("thin.png"), 3, 10, 0, [](int, int) { return al_map_rgb(1, 2, 3); }));
    EXPECT_FALSE(ui_open_avatar_file(app, file("thin.png").c_str()));
    EXPECT_NE(error_box().find("only 3 pixels wide; an avatar needs at least 4"), std::string::npos);
    // One that loads says nothing.
    ASSERT_TRUE(avatar_write_image(file("good.png"), 256, 58));
    EXPECT_TRUE(ui_open_avatar_file(app, file("good.png").c_str()));
    EXPECT_TRUE(fake_message_boxes.empty());
}

TEST_F(RefusedFiles, LoadImageSaysWhyAndChangesNothing)
{
    put(0, 0, color_of(RED));
    for (const RefusedFile &f : refused_files()) {
        const std::string path = file(f.name);
        fake_file_answers.push_back(path);
        const auto start = std::chrono::steady_clock::now();
        ui_menu_proc_image_load(0, app);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string box = error_box();
        EXPECT_EQ(box.find("Load Image failed: The image " + path + " could not be loaded."), 0u) << f.what << ": "
                                                                                                 << box;
        EXPECT_NE(box.find(f.reason), std::string::npos) << f.what << ": " << box;
        EXPECT_LT(seconds, 5.0) << f.what << ": refused before decoding";
        EXPECT_EQ(at(0, 0), RED) << f.what;
        EXPECT_EQ(undo_states, 0) << f.what;
    }
}

// An image that loads comes in with its pixels as stored: gamma chunks
// change nothing, half-transparent pixels keep their four bytes.
TEST_F(RefusedFiles, LoadImageKeepsThePixelsAsStored)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    // 64 x 58, so the image is not scaled: a gamma of 1.0 and every alpha.
    ASSERT_TRUE(avatar_write_png(file("glass.png"), 64, 58, ALLEGRO_NO_PREMULTIPLIED_ALPHA, [](int x, int y) {
        return al_map_rgba(static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4), 100,
                           static_cast<unsigned char>(x + y * 64));
    }));
    std::string bytes = test_read_file(file("glass.png"));
    // gAMA 1.0 after IHDR (checksum of "gAMA" and 100000).
    const std::string gamma("\0\0\0\4gAMA\0\1\x86\xa0\x31\xe8\x96\x5f", 16);
    bytes.insert(33, gamma);
    ASSERT_TRUE(test_write_file(file("glass.png"), bytes));
    fake_file_answers.push_back(file("glass.png"));
    ui_menu_proc_image_load(0, app);
    EXPECT_TRUE(fake_message_boxes.empty());
    int wrong = 0;
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 64; x++)
            wrong += !(at(x, y) == (TestRGBA{static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4),
                                             100, static_cast<unsigned char>(x + y * 64)}));
    EXPECT_EQ(wrong, 0);
    al_restore_state(&state);
}

}  // namespace
