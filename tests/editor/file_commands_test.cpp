// The File menu: New, Open, Save, Save As, Edit Tags, Quit, the
// unsaved-changes flow and the editor's configuration keys.
#include "tests/editor/avatar_files.h"
#include "tests/editor/command_fixture.h"

#include "core/palette_loaders.h"
#include "editor/screen/screen.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/image_commands.h"
#include "editor/start/app.h"
#include "editor/start/config.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

namespace {

// Adds read-back helpers to CommandTest: the entries of the test folder, a UI key of the editor
// configuration, and the avatar's current path with '/' separators.
class FileCommands : public CommandTest {
protected:
    std::set<std::string> entries() const { return test_dir_entries(dir); }

    std::string config(const char *key) const
    {
        const char *v = al_get_config_value(qvf_config, "UI", key);
        // A missing key reads as "", so an expected path is compared against a string instead of a
        // null pointer.
        return v ? v : "";
    }

    // An untitled avatar (null file_path) gives "", which keeps path comparisons valid either way.
    std::string file_path() const { return app->file_path ? al_path_cstr(app->file_path, '/') : ""; }
};

TEST_F(FileCommands, SavingAnUntitledAvatarAsBobWritesImageTagsAndPreview)
{
    put(3, 4, color_of(RED));
    strcpy(app->avatar->name, "Bob");
    app->modified = 1;
    // The answer has no extension; the checks below show ".png" added and no question asked, since
    // no bob.png existed yet.
    fake_file_answers.push_back(file("bob"));
    EXPECT_EQ(ui_menu_proc_file_save(0, app), 1);

    ASSERT_EQ(fake_file_dialogs.size(), 1u) << "one dialog, one save";
    EXPECT_EQ(fake_file_dialogs[0].title, "Save Avatar As");
    EXPECT_EQ(fake_file_dialogs[0].patterns, "*.png");
    EXPECT_EQ(fake_file_dialogs[0].mode, ALLEGRO_FILECHOOSER_SAVE);
    // Create and destroy must be paired for the count to return to 0.
    EXPECT_EQ(fake_file_dialogs_open, 0) << "the dialog is released";
    EXPECT_EQ(entries(), (std::set<std::string>{"bob.png", "bob.ini", "bob.qva"}));
    EXPECT_EQ(file_path(), file("bob.png"));
    EXPECT_EQ(config("last_open_path"), file("bob.png"));
    EXPECT_EQ(app->modified, 0);
    EXPECT_TRUE(fake_message_boxes.empty());

    ALLEGRO_BITMAP *image = al_load_bitmap(file("bob.png").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(al_get_bitmap_width(image), 256);
    EXPECT_EQ(test_pixel(image, 3, 4), RED);
    al_destroy_bitmap(image);
    EXPECT_NE(test_read_file(file("bob.ini")).find("name=Bob"), std::string::npos);
    // The preview file is checked only by its first five bytes.
    EXPECT_EQ(test_read_file(file("bob.qva")).substr(0, 5), "OCDAS");
}

TEST_F(FileCommands, SaveAfterSaveAsWritesTheSameFilesWithoutAsking)
{
    app->modified = 2;
    // A ".bmp" answer is accepted, but the avatar is saved under the same name with ".png".
    fake_file_answers.push_back(file("x.bmp"));
    ui_menu_proc_file_save_as(0, app);
    EXPECT_EQ(file_path(), file("x.png")) << "the extension becomes .png";
    EXPECT_EQ(app->modified, 0);

    put(0, 0, color_of(BLUE));
    app->modified = 1;
    EXPECT_EQ(ui_menu_proc_file_save(0, app), 1);
    // The second save reuses the stored path, so no second dialog is created.
    EXPECT_EQ(fake_file_dialogs.size(), 1u);
    EXPECT_EQ(app->modified, 0);
    EXPECT_EQ(entries(), (std::set<std::string>{"x.png", "x.ini", "x.qva"}));
    ALLEGRO_BITMAP *image = al_load_bitmap(file("x.png").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(test_pixel(image, 0, 0), BLUE);
    al_destroy_bitmap(image);
}

TEST_F(FileCommands, CancelledSaveAsChangesNothing)
{
    app->modified = 3;
    // With nothing queued the fake cancels the dialog that Save opens for an untitled avatar.
    EXPECT_EQ(ui_menu_proc_file_save(0, app), 0) << "no file name, nothing saved";
    ui_menu_proc_file_save_as(0, app);
    EXPECT_EQ(fake_file_dialogs.size(), 2u);
    EXPECT_EQ(app->file_path, nullptr);
    // A cancelled Save As leaves the unsaved counter at its nonzero value rather than resetting
    // it.
    EXPECT_EQ(app->modified, 3);
    EXPECT_TRUE(entries().empty());
}

// A save that cannot write one of its files says so, keeps the changes
// marked as unsaved, returns 0, and leaves what was saved before whole.
TEST_F(FileCommands, SaveThatCannotWriteKeepsModifiedAndThePreviousFiles)
{
    // Each of the three files is blocked in turn; a fresh folder per pass keeps one pass's
    // directory from breaking the next.
    for (const char *blocked : {"a.png", "a.ini", "a.qva"}) {
        SCOPED_TRACE(blocked);
        dir = test_make_temp_dir("save-fails");
        fake_message_boxes.clear();
        put(1, 1, color_of(GREEN));
        app->modified = 0;
        // The path from the previous pass is destroyed before a new one is made.
        if (app->file_path)
            al_destroy_path(app->file_path);
        app->file_path = al_create_path(file("a.png").c_str());
        // A first, successful save gives the contents the failed save must leave as they were.
        ASSERT_EQ(ui_menu_proc_file_save(0, app), 1);
        const std::string old_png = test_read_file(file("a.png"));
        const std::string old_ini = test_read_file(file("a.ini"));

        put(1, 1, color_of(RED));
        app->modified = 4;
        unlink(file(blocked).c_str());
        // A directory under the file's name makes writing that name fail.
        ASSERT_EQ(mkdir(file(blocked).c_str(), 0700), 0);
        EXPECT_EQ(ui_menu_proc_file_save(0, app), 0);
        EXPECT_EQ(app->modified, 4);
        ASSERT_EQ(fake_message_boxes.size(), 1u);
        EXPECT_TRUE(fake_message_boxes[0].flags & ALLEGRO_MESSAGEBOX_ERROR);
        // The error text names the .png path whichever of the three files was blocked.
        EXPECT_NE(fake_message_boxes[0].text.find(file("a.png")), std::string::npos);
        // Exactly these three names means any temporary file written beside them was removed.
        EXPECT_EQ(entries(), (std::set<std::string>{"a.png", "a.ini", "a.qva"})) << "no temporary file stays";
        // With the .qva blocked, the picture and tags are compared in
        // NoFileOfASaveIsReplacedUnlessAllThreeWereWritten instead.
        if (strcmp(blocked, "a.qva") != 0) {
            // The avatar saved before is whole: its image and tags together.
            if (strcmp(blocked, "a.png") != 0) {
                // The blocked name is a directory now, so only the files still readable are
                // compared.
                EXPECT_EQ(test_read_file(file("a.png")), old_png);
            }
            if (strcmp(blocked, "a.ini") != 0) {
                EXPECT_EQ(test_read_file(file("a.ini")), old_ini);
            }
        }

        // The unsaved-changes flow does not go on after a failed save.
        app->unsaved_action = APP_UNSAVED_QUIT;
        qvf_quit = false;
        // The avatar is still modified, so Quit shows the unsaved question again instead of
        // quitting.
        ui_menu_proc_file_exit(0, app);
        EXPECT_FALSE(qvf_quit);
        EXPECT_EQ(shown_dialog(), app->unsaved_dialog);
    }
}

// A write cut short by the file size limit fails the save as well.
TEST_F(FileCommands, SaveCutShortByTheFileSizeLimitFails)
{
    app->file_path = al_create_path(file("big.png").c_str());
    // A first save with the limit unset gives the contents that must survive.
    ASSERT_EQ(ui_menu_proc_file_save(0, app), 1);
    const std::string old_png = test_read_file(file("big.png"));
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 58; y++)
            put(x, y, al_map_rgba(x * 4, y * 4, (x * y) & 255, 255));
    app->modified = 1;

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set back.
    small.rlim_cur = 600;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = ui_menu_proc_file_save(0, app);
    // The limit and the signal handler are restored before any expectation, so a failure cannot
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(app->modified, 1);
    EXPECT_EQ(test_read_file(file("big.png")), old_png);
    EXPECT_EQ(entries(), (std::set<std::string>{"big.png", "big.ini", "big.qva"}));
}

TEST_F(FileCommands, PdaAvatarIsSavedAsPngData)
{
    ASSERT_TRUE(avatar_write_image(file("face.pda"), 256, 58));
    ASSERT_TRUE(ui_open_avatar_file(app, file("face.pda").c_str()));
    put(2, 2, color_of(BLUE));
    app->modified = 1;
    ASSERT_EQ(ui_menu_proc_file_save(0, app), 1);
    EXPECT_EQ(file_path(), file("face.pda"));
    // The .pda name is kept, but the contents begin with the PNG signature.
    EXPECT_EQ(test_read_file(file("face.pda")).substr(0, 4), "\x89PNG");
    PELLO_AVATAR *again = pello_load_avatar(file("face.pda").c_str(), nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(test_pixel(pello_avatar_face_bitmap(again, 0), 2, 2), BLUE);
    pello_destroy_avatar(again);
}

TEST_F(FileCommands, PcxAvatarIsSavedAsAPngBesideItAndEditingGoesOnThere)
{
    // Called before a PCX is opened.
    pello_register_resource_loaders();
    const std::string pcx = avatar_pcx_bytes(256, 58);
    ASSERT_TRUE(test_write_file(file("old.PCX"), pcx));
    ASSERT_TRUE(ui_open_avatar_file(app, file("old.PCX").c_str()));
    put(5, 5, color_of(CLEAR));  // transparency that PCX cannot hold
    app->modified = 1;
    ASSERT_EQ(ui_menu_proc_file_save(0, app), 1);
    // The avatar moves to a lowercase ".png" beside the ".PCX", and the title and configuration
    // follow it.
    EXPECT_EQ(file_path(), file("old.png"));
    char title[1024];
    ASSERT_TRUE(app_format_window_title(app, title, sizeof title));
    EXPECT_EQ(std::string(title), "old.png - Pello Deluxe Avatar Editor") << "the title shows the file edited now";
    EXPECT_EQ(config("last_open_path"), file("old.png"));
    EXPECT_EQ(test_read_file(file("old.PCX")), pcx) << "the PCX stays untouched";
    EXPECT_EQ(entries(), (std::set<std::string>{"old.PCX", "old.png", "old.ini", "old.qva"}));
    ALLEGRO_BITMAP *image = al_load_bitmap(file("old.png").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(test_pixel(image, 5, 5), CLEAR);
    // The next pixel keeps the colour read from the PCX.
    EXPECT_EQ(test_pixel(image, 6, 5), (TestRGBA{6, 5, 7, 255}));
    al_destroy_bitmap(image);
}

// Save As with a name the extension is added to asks before replacing the
// file that name then gives (the chooser only saw the name as typed): No
// writes nothing and the avatar stays unsaved, Yes replaces the avatar.
TEST_F(FileCommands, SaveAsOntoAnExistingAvatarAsksFirst)
{
    ASSERT_TRUE(avatar_write_image(file("bob.png"), 256, 58));
    // An old picture and tags are in place, but no preview file.
    ASSERT_TRUE(test_write_file(file("bob.ini"), "[Tags]\nname=Old Bob\n"));
    const std::string old_png = test_read_file(file("bob.png"));
    put(3, 4, color_of(RED));
    app->modified = 2;

    fake_file_answers.push_back(file("bob"));
    // Answer 2 (No): Save returns 0 and writes nothing.
    fake_message_answers.push_back(2); // No
    EXPECT_EQ(ui_menu_proc_file_save(0, app), 0);
    ASSERT_EQ(fake_message_boxes.size(), 1u) << "asked once";
    EXPECT_TRUE(fake_message_boxes[0].flags & ALLEGRO_MESSAGEBOX_YES_NO);
    EXPECT_NE(fake_message_boxes[0].text.find(file("bob.png")), std::string::npos)
        << "the question names the file that would be written: " << fake_message_boxes[0].text;
    EXPECT_EQ(test_read_file(file("bob.png")), old_png);
    EXPECT_EQ(test_read_file(file("bob.ini")), "[Tags]\nname=Old Bob\n");
    // No .qva appears, so the refusal comes before any file is written.
    EXPECT_EQ(entries(), (std::set<std::string>{"bob.png", "bob.ini"}));
    EXPECT_EQ(app->modified, 2) << "still unsaved";
    EXPECT_EQ(app->file_path, nullptr) << "still untitled";

    fake_file_answers.push_back(file("bob"));
    // 0, a box closed without an answer, is treated like No.
    fake_message_answers.push_back(0); // the box closed without an answer
    EXPECT_EQ(ui_menu_proc_file_save(0, app), 0);
    EXPECT_EQ(test_read_file(file("bob.png")), old_png);

    fake_file_answers.push_back(file("bob"));
    // Yes replaces the old picture and tags and adds the preview.
    fake_message_answers.push_back(1); // Yes
    EXPECT_EQ(ui_menu_proc_file_save(0, app), 1);
    EXPECT_EQ(app->modified, 0);
    EXPECT_EQ(file_path(), file("bob.png"));
    EXPECT_EQ(entries(), (std::set<std::string>{"bob.png", "bob.ini", "bob.qva"}));
    ALLEGRO_BITMAP *image = al_load_bitmap(file("bob.png").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(test_pixel(image, 3, 4), RED);
    al_destroy_bitmap(image);

    // A name that needs no extension was already asked about by the chooser;
    // a new name is not asked about.
    fake_message_boxes.clear();
    fake_file_answers.push_back(file("bob.png"));
    fake_file_answers.push_back(file("ann"));
    // Save As returns 0 here even though ann.png is written, so its result is checked only for 0.
    EXPECT_EQ(ui_menu_proc_file_save_as(0, app), 0);
    EXPECT_EQ(ui_menu_proc_file_save_as(0, app), 0);
    EXPECT_TRUE(fake_message_boxes.empty());
    EXPECT_TRUE(al_filename_exists(file("ann.png").c_str()));
}

// An avatar opened from a format that cannot keep transparency is saved as a
// PNG of the same name beside it. A different PNG already there is replaced
// only when the user says Yes; No writes nothing, the avatar stays unsaved
// and still names the file it was opened from.
TEST_F(FileCommands, AvatarsInFormatsWithoutTransparencyAreSavedAsAPngBesideThemAskingFirst)
{
    pello_register_resource_loaders();
    // Lowercase and uppercase extensions are both covered; each pass gets a fresh folder and
    // cleared message records.
    for (const char *name : {"face.pcx", "face.bmp", "face.BMP", "face.jpg"}) {
        SCOPED_TRACE(name);
        dir = test_make_temp_dir("save-beside");
        fake_message_boxes.clear();
        // The extension is compared with its case, so only "face.pcx" gets PCX bytes; "face.BMP"
        // and the others are written by test_write_image.
        const std::string ext = strrchr(name, '.');
        if (ext == ".pcx")
            ASSERT_TRUE(test_write_file(file(name), avatar_pcx_bytes(256, 58)));
        else // written in its own format
            ASSERT_TRUE(test_write_image(file(name), 256, 58, 0, [](int x, int y) {
                return avatar_test_color(x / 64, x % 64, y);
            }));
        const std::string original = test_read_file(file(name));
        // A different face.png is written after the original was read back, so replacing it would
        // show.
        ASSERT_TRUE(avatar_write_image(file("face.png"), 256, 58));
        const std::string other_png = test_read_file(file("face.png"));
        ASSERT_TRUE(ui_open_avatar_file(app, file(name).c_str()));
        put(5, 5, color_of(CLEAR));
        app->modified = 1;

        fake_message_answers.push_back(2); // No
        // No: nothing is written and the avatar keeps naming the original file.
        EXPECT_EQ(ui_menu_proc_file_save(0, app), 0);
        ASSERT_EQ(fake_message_boxes.size(), 1u);
        EXPECT_TRUE(fake_message_boxes[0].flags & ALLEGRO_MESSAGEBOX_YES_NO);
        EXPECT_NE(fake_message_boxes[0].text.find(file("face.png")), std::string::npos);
        EXPECT_EQ(test_read_file(file("face.png")), other_png);
        EXPECT_EQ(test_read_file(file(name)), original);
        // No .ini or .qva appears after a refused save.
        EXPECT_EQ(entries(), (std::set<std::string>{name, "face.png"}));
        EXPECT_EQ(app->modified, 1);
        EXPECT_EQ(file_path(), file(name));

        fake_message_answers.push_back(1); // Yes
        // Yes: the avatar now names face.png.
        EXPECT_EQ(ui_menu_proc_file_save(0, app), 1);
        EXPECT_EQ(file_path(), file("face.png"));
        EXPECT_EQ(test_read_file(file(name)), original) << "the original stays as it was";
        EXPECT_EQ(entries(), (std::set<std::string>{name, "face.png", "face.ini", "face.qva"}));
        PELLO_AVATAR *again = pello_load_avatar(file("face.png").c_str(), nullptr);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(test_pixel(pello_avatar_face_bitmap(again, 0), 5, 5), CLEAR) << "the erased pixel stays erased";
        pello_destroy_avatar(again);

        // Now the PNG is the file being edited: saving again does not ask.
        put(6, 6, color_of(CLEAR));
        app->modified = 1;
        EXPECT_EQ(ui_menu_proc_file_save(0, app), 1);
        // The count stays at two, one box each for No and Yes, so this save asked nothing.
        EXPECT_EQ(fake_message_boxes.size(), 2u);
    }
}

// The picture, tags and preview of one save are all written before any is
// put in place: a preview that cannot be written leaves the picture and tags
// saved before as they were.
TEST_F(FileCommands, NoFileOfASaveIsReplacedUnlessAllThreeWereWritten)
{
    app->file_path = al_create_path(file("a.png").c_str());
    strcpy(app->avatar->name, "First");
    // The first save writes all three files with the tag name "First".
    ASSERT_EQ(ui_menu_proc_file_save(0, app), 1);
    const std::string old_png = test_read_file(file("a.png"));
    const std::string old_ini = test_read_file(file("a.ini"));

    put(1, 1, color_of(RED));
    strcpy(app->avatar->name, "Second");
    app->modified = 1;
    ASSERT_EQ(unlink(file("a.qva").c_str()), 0);
    // The preview can no longer be written, while the picture and tags still could be.
    ASSERT_EQ(mkdir(file("a.qva").c_str(), 0700), 0);
    EXPECT_EQ(ui_menu_proc_file_save(0, app), 0);
    EXPECT_EQ(test_read_file(file("a.png")), old_png);
    EXPECT_EQ(test_read_file(file("a.ini")), old_ini);
    EXPECT_EQ(entries(), (std::set<std::string>{"a.png", "a.ini", "a.qva"}));
    // The failed save keeps the avatar marked as unsaved.
    EXPECT_EQ(app->modified, 1);
}

TEST_F(FileCommands, OpenAsksForAnAvatarAndStartsItsHistoryAfresh)
{
    ASSERT_TRUE(avatar_write_image(file("in.png"), 256, 58));
    ASSERT_TRUE(test_write_file(file("in.ini"), "[Tags]\nname=Ann\n"));
    app->file_path = al_create_path(file("before.png").c_str());
    // An undo step is stored first, so the check that none is available shows that Open cleared
    // the history.
    ASSERT_TRUE(undo_store(app));
    // Unmodified, so Open goes straight to the chooser without the unsaved question.
    app->modified = 0;
    fake_file_answers.push_back(file("in.png"));
    ui_menu_proc_file_open(0, app);

    ASSERT_EQ(fake_file_dialogs.size(), 1u);
    EXPECT_EQ(fake_file_dialogs[0].title, "Open Avatar File");
    // Avatar files in any case, nothing else.
    EXPECT_EQ(fake_names_shown(fake_file_dialogs[0].patterns,
                               "face.png FACE.PNG Face.Png bob.pda BOB.PDA old.pcx OLD.PCX face.bmp notes.txt "
                               "face.png.txt png pcx"),
              "face.png FACE.PNG Face.Png bob.pda BOB.PDA old.pcx OLD.PCX");
    EXPECT_EQ(fake_file_dialogs[0].mode, ALLEGRO_FILECHOOSER_FILE_MUST_EXIST);
    // The chooser opens at the avatar's current file.
    EXPECT_EQ(fake_file_dialogs[0].initial, file("before.png"));
    EXPECT_EQ(fake_file_dialogs_open, 0);
    ASSERT_NE(app->avatar, nullptr);
    EXPECT_STREQ(app->avatar->name, "Ann");
    EXPECT_EQ(file_path(), file("in.png"));
    EXPECT_EQ(config("last_open_path"), file("in.png"));
    EXPECT_FALSE(undo_available());
    EXPECT_EQ(app->modified, 0);
    EXPECT_TRUE(qvf_refresh_menus_needed);

    PELLO_AVATAR *kept = app->avatar;
    // Nothing is queued, so this Open is cancelled and must leave the avatar and path as they
    // were.
    ui_menu_proc_file_open(0, app);  // cancelled
    EXPECT_EQ(app->avatar, kept);
    EXPECT_EQ(file_path(), file("in.png"));
}

TEST_F(FileCommands, OpenOfAFileThatDoesNotLoadLeavesNoAvatar)
{
    // A failed load still records the path and leaves no avatar; a later good file loads normally.
    EXPECT_FALSE(ui_open_avatar_file(app, file("missing.png").c_str()));
    EXPECT_EQ(app->avatar, nullptr);
    EXPECT_EQ(file_path(), file("missing.png"));
    ASSERT_TRUE(avatar_write_image(file("ok.png"), 256, 58));
    EXPECT_TRUE(ui_open_avatar_file(app, file("ok.png").c_str()));
    EXPECT_NE(app->avatar, nullptr);
}

TEST_F(FileCommands, NewOpenAndQuitAskFirstWhenThereAreUnsavedChanges)
{
    struct {
        QVF_MENU_PROC command;
        int action;
    } cases[] = {{ui_menu_proc_file_new, APP_UNSAVED_NEW},
                 {ui_menu_proc_file_open, APP_UNSAVED_OPEN},
                 {ui_menu_proc_file_exit, APP_UNSAVED_QUIT},
                 {ui_proc_try_exit, APP_UNSAVED_QUIT}};
    for (const auto &c : cases) {
        // Both fields are reset on each pass, so a value left by the previous command cannot make
        // the check pass.
        app->unsaved_action = -1;
        // -1 shows that any nonzero value, not just 1, counts as unsaved.
        app->modified = -1;  // any value but 0 is unsaved
        PELLO_AVATAR *kept = app->avatar;
        c.command(0, app);
        EXPECT_EQ(app->unsaved_action, c.action);
        EXPECT_EQ(shown_dialog(), app->unsaved_dialog);
        EXPECT_EQ(app->avatar, kept);
        EXPECT_FALSE(qvf_quit);
    }
    // Open shows only the unsaved question, no file chooser.
    EXPECT_TRUE(fake_file_dialogs.empty()) << "Open waits for the answer to the question";
}

TEST_F(FileCommands, NewAndQuitWithoutChangesActAtOnce)
{
    app->file_path = al_create_path(file("old.png").c_str());
    put(0, 0, color_of(RED));
    // Unmodified, so New replaces the avatar at once and clears the path.
    ui_menu_proc_file_new(0, app);
    EXPECT_EQ(at(0, 0), CLEAR) << "a new blank avatar";
    EXPECT_EQ(app->file_path, nullptr) << "untitled again";
    ui_menu_proc_file_exit(0, app);
    // Quit sets the quit flag at once and shows no question.
    EXPECT_TRUE(qvf_quit);
    EXPECT_EQ(shown_dialog(), nullptr);
}

TEST_F(FileCommands, FinishingAfterTheQuestionCarriesOutTheStoredAction)
{
    app->modified = 5;
    app->unsaved_action = APP_UNSAVED_NEW;
    put(0, 0, color_of(RED));
    // finish_unsaved carries out the stored action: New blanks the picture and clears the unsaved
    // counter.
    finish_unsaved(app);
    EXPECT_EQ(at(0, 0), CLEAR);
    EXPECT_EQ(app->modified, 0);

    app->unsaved_action = APP_UNSAVED_OPEN;
    // Open now shows its chooser, which is cancelled because nothing is queued.
    finish_unsaved(app);
    EXPECT_EQ(fake_file_dialogs.size(), 1u) << "the Open file dialog opens now";
    EXPECT_FALSE(qvf_quit);

    // Quit is checked last, since it sets the quit flag.
    app->unsaved_action = APP_UNSAVED_QUIT;
    finish_unsaved(app);
    EXPECT_TRUE(qvf_quit);
}

TEST_F(FileCommands, EditTagsFillsTheEditBuffers)
{
    strcpy(app->avatar->name, "Nia");
    strcpy(app->avatar->author, "Ola");
    strcpy(app->avatar->comment, "hello");
    strcpy(app->tag_name, "stale");
    // The avatar's tags overwrite whatever the edit buffers held, and opening the dialog marks
    // nothing as modified.
    ui_menu_proc_file_edit_tags(0, app);
    EXPECT_EQ(shown_dialog(), app->tags_dialog);
    EXPECT_STREQ(app->tag_name, "Nia");
    EXPECT_STREQ(app->tag_author, "Ola");
    EXPECT_STREQ(app->tag_comment, "hello");
    EXPECT_EQ(app->modified, 0);
}

TEST_F(FileCommands, ConfigurationKeysHoldBothPathsWithSlashes)
{
    // Only the image path key is present, so loading sets the image path and leaves the avatar
    // untitled.
    al_remove_config_key(qvf_config, "UI", "last_open_path");
    al_set_config_value(qvf_config, "UI", "last_open_image_path", "/pictures/cat.png");
    ui_load_config(app);
    EXPECT_EQ(app->file_path, nullptr) << "a missing key leaves the path unset";
    ASSERT_NE(app->image_path, nullptr);
    EXPECT_STREQ(al_path_cstr(app->image_path, '/'), "/pictures/cat.png");

    app->file_path = al_create_path("/avatars/bob.png");
    // Saving writes the avatar path and keeps the image path as it was loaded.
    ui_save_config(app);
    EXPECT_EQ(config("last_open_path"), "/avatars/bob.png");
    EXPECT_EQ(config("last_open_image_path"), "/pictures/cat.png");
}

}  // namespace

namespace {

// Where each file chooser opens: Save As and Open at the avatar's file,
// Load Image at the last image chosen, else in the avatar's folder; with an
// untitled avatar and no image, all three in the folder the editor was
// started from (its working folder then), not in the program's own.
TEST_F(FileCommands, ChoosersOpenInTheAvatarsFolderElseWhereTheEditorStarted)
{
    char *cwd = al_get_current_directory();
    ASSERT_NE(cwd, nullptr);
    // The start folder is expected with a trailing '/'.
    const std::string start = std::string(cwd) + "/";
    al_free(cwd);
    ASSERT_NE(app_start_directory_path(), nullptr);
    EXPECT_STREQ(al_path_cstr(app_start_directory_path(), '/'), start.c_str());

    ui_menu_proc_file_save_as(0, app); // untitled
    ui_menu_proc_image_load(0, app);
    // Cleared so Open shows its chooser instead of the unsaved question.
    app->modified = 0;
    ui_menu_proc_file_open(0, app);
    ASSERT_EQ(fake_file_dialogs.size(), 3u);
    for (const auto &d : fake_file_dialogs)
        EXPECT_EQ(d.initial, start) << d.title;

    // The records are cleared so the indices below start at 0 again.
    fake_dialogs_reset();
    app->file_path = al_create_path(file("sub/bob.png").c_str());
    ui_menu_proc_file_save_as(0, app);
    ui_menu_proc_image_load(0, app);
    ui_menu_proc_file_open(0, app);
    ASSERT_EQ(fake_file_dialogs.size(), 3u);
    EXPECT_EQ(fake_file_dialogs[0].initial, file("sub/bob.png")) << "Save As";
    // No image has been chosen, so Load Image opens in the avatar's folder, with a trailing '/'.
    EXPECT_EQ(fake_file_dialogs[1].initial, file("sub/")) << "Load Image";
    EXPECT_EQ(fake_file_dialogs[2].initial, file("sub/bob.png")) << "Open";
}

}  // namespace
