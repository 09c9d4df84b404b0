// Unsaved work kept in the history directory and offered back at the next
// start: what a run writes, which abandoned histories are offered, removed,
// reported or left alone, the order of the offers, and recovering one into
// the editor (its file changed or not meanwhile). Each test has a temporary
// folder of its own; abandoned histories are made by copying this run's
// history under a new name, unlocked, as an editor killed at that moment
// leaves it.
#include "tests/editor/command_fixture.h"

#include "editor/commands/dialogs.h"
#include "editor/commands/recovery_commands.h"
#include "editor/picture/recovery.h"
#include "editor/screen/screen.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Callback for nftw in TearDown and in the per-case cleanup. It removes each entry it is handed.
// With FTW_DEPTH a folder's contents come before the folder, so each folder is already empty when
// remove reaches it. A nonzero return (remove fails) stops the walk.
int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

// Each test gets a folder of its own, and qvf_temp_path points at it for the whole test, so this
// run's history and every abandoned copy live there. TearDown puts the earlier path back.
class Recovery : public CommandTest {
protected:
    // Holds qvf_temp_path as it was before SetUp, so TearDown can restore it.
    ALLEGRO_PATH *saved_temp = nullptr;
    std::string temp; // this test's temporary-files directory, with '/'

    void SetUp() override
    {
        // Runs while qvf_temp_path still points at the earlier folder, before anything of this
        // test exists.
        undo_remove_history();
        temp = test_make_temp_dir("recovery-tmp");
        ASSERT_FALSE(temp.empty());
        temp += "/";
        // If no path was set yet, the standard temporary path is fetched first. That way
        // saved_temp always holds a real path for TearDown to restore.
        if (!qvf_temp_path)
            qvf_temp_path = al_get_standard_path(ALLEGRO_TEMP_PATH);
        saved_temp = qvf_temp_path;
        qvf_temp_path = al_create_path_for_directory(temp.c_str());
        // The base SetUp runs only after the switch, so the editor it builds already sees the
        // test's folder.
        ASSERT_NO_FATAL_FAILURE(CommandTest::SetUp());
    }

    void TearDown() override
    {
        // The base TearDown runs first, then every offer is let go. Only then is the path SetUp
        // created destroyed, the earlier one restored, and the folder removed. FTW_PHYS makes the
        // walk remove links planted by cases instead of following them. nftw may hold up to 16
        // descriptors open.
        CommandTest::TearDown();
        undo_recovery_keep_all();
        al_destroy_path(qvf_temp_path);
        qvf_temp_path = saved_temp;
        nftw(temp.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }

    // A stroke as the canvas makes it: a snapshot, then the change.
    void stroke(int x, TestRGBA colour)
    {
        // The snapshot comes before the pixel change, as on the canvas. This way undo_restore
        // returns to the state before the stroke, and a change is left pending for recovery.
        ASSERT_TRUE(undo_store(app));
        put(x, 0, color_of(colour));
    }

    // Writes the work now, as the timer would.
    void write_work() { ASSERT_TRUE(undo_recovery_write(app->avatar, app->file_path)); }

    // Empty when no history exists yet. Callers append file names directly, so a returned path
    // must already end in '/'.
    std::string own() const { return undo_existing_history_directory() ? undo_existing_history_directory() : ""; }

    // Copies this run's history to a new history directory, unlocked, as a
    // killed editor leaves its own; its record gets the modification time
    // `age` seconds ago. Returns its path with '/'.
    std::string abandon(double age = 0)
    {
        // mkdtemp replaces the six X's in place with a unique suffix and creates the folder with
        // mode 0700. The prefix is the one the search looks for.
        std::string pattern = temp + "pld-avatar-editor-undo-XXXXXX";
        // An empty result is caught by the callers' ASSERT_FALSE(history.empty()).
        if (!mkdtemp(&pattern[0]))
            return "";
        const std::string copy = pattern + "/";
        // Each entry of this run's history is read and written under the same name. If own() is
        // empty, the loop reads from the wrong place, so open_avatar and a write must come first.
        for (const std::string &name : test_dir_entries(own()))
            test_write_file(copy + name, test_read_file(own() + name));
        // The age is set after copying, because writing gives the record the current time. For
        // example, abandon(600) dates the record ten minutes back. The offer order depends on
        // these times.
        set_age(copy + "recovery", age);
        return copy;
    }

    // Sets both the access and modification times to now minus age, with age truncated to whole
    // seconds. Because of AT_SYMLINK_NOFOLLOW, a link gets its own times changed rather than its
    // target's. Example: age 2678400 (31 days) places a folder past the 30-day limit.
    static void set_age(const std::string &path, double age)
    {
        struct timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= static_cast<time_t>(age);
        times[1] = times[0];
        utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    // lstat counts a symbolic link as existing without following its final component, so a link
    // left in a folder still shows up.
    static bool exists(const std::string &path)
    {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }

    // The avatar file av.png in the test folder, opened in the editor.
    void open_avatar()
    {
        // The file is written from the current avatar before it is opened. The editor's picture
        // therefore equals av.png until the next stroke.
        ASSERT_TRUE(pello_save_avatar(app->avatar, file("av.png").c_str()));
        ASSERT_TRUE(ui_open_avatar_file(app, file("av.png").c_str()));
    }

    // Finds the abandoned histories, with standard error read into `err`.
    int find(std::string *err = nullptr)
    {
        // The capture collects everything written to standard error during the search, so a case
        // can check for its single report line.
        testing::internal::CaptureStderr();
        const int n = undo_recovery_find();
        const std::string text = testing::internal::GetCapturedStderr();
        if (err)
            *err = text;
        return n;
    }
};

// A change is written into the history with the file it belongs to; Save
// and New leave nothing to recover.
TEST_F(Recovery, WorkIsWrittenWithItsFileAndForgottenOnceSaved)
{
    ASSERT_NO_FATAL_FAILURE(open_avatar());
    EXPECT_FALSE(undo_recovery_pending());
    // The stroke leaves a change pending. write_work then writes it at once instead of waiting for
    // the timer.
    stroke(3, RED);
    EXPECT_TRUE(undo_recovery_pending()) << "a change waits to be written";
    write_work();
    EXPECT_FALSE(undo_recovery_pending());
    const std::string record = test_read_file(own() + "recovery");
    // 29 is the length of the header line including its newline: 17 + 9 + 2 + 1.
    EXPECT_EQ(record.compare(0, 29, "pld-avatar-editor recovery 1\n"), 0) << record;
    // The record's last line, after its final newline, is the avatar's path.
    EXPECT_EQ(record.substr(record.rfind('\n') + 1), file("av.png")) << "the record names the avatar file";
    EXPECT_TRUE(exists(own() + "recovery_0.png"));
    EXPECT_TRUE(exists(own() + "recovery_0.ini"));

    // The picture number moves from 0 to 1 with the second write. Once the record names
    // recovery_1.png, the old picture and the temporary record are expected to be gone.
    stroke(4, GREEN);
    write_work();
    EXPECT_TRUE(exists(own() + "recovery_1.png")) << "a new picture";
    EXPECT_FALSE(exists(own() + "recovery_0.png")) << "the old one goes once the record names the new";
    EXPECT_FALSE(exists(own() + ".recovery.tmp"));

    // A successful save returns 1, and afterwards neither the record nor its picture remains.
    ASSERT_EQ(ui_menu_proc_file_save(0, app), 1);
    EXPECT_FALSE(exists(own() + "recovery")) << "saved: nothing to recover";
    EXPECT_FALSE(exists(own() + "recovery_1.png"));

    stroke(5, BLUE);
    write_work();
    EXPECT_TRUE(exists(own() + "recovery"));
    // While app->modified is set, New opens the unsaved-changes question instead of starting over.
    // Clearing the flag lets the second call go through.
    ui_menu_proc_file_new(0, app); // asks: the change is unsaved
    ASSERT_NE(shown_dialog(), nullptr);
    app->modified = 0;
    ui_menu_proc_file_new(0, app);
    EXPECT_FALSE(exists(own() + "recovery")) << "New leaves nothing to recover";
    EXPECT_FALSE(undo_recovery_pending());
}

// Which abandoned histories are offered, removed, reported or left alone.
TEST_F(Recovery, AbandonedHistoriesAreOfferedRemovedOrReported)
{
    // For each case, make builds one abandoned history. offered says whether find counts it, and
    // kept whether its folder survives the search. report is text expected inside the single
    // standard-error line, or null when nothing may be printed.
    struct CASE {
        const char *what;
        // Makes the history (from this run's, which holds a changed av.png)
        // and returns its path.
        std::function<std::string()> make;
        bool offered, kept;
        const char *report; // in the line on standard error; null: no line
    };
    // 31 days in seconds, just past the 30-day limit named in the report.
    const double month = 31 * 24 * 3600.0;
    const std::vector<CASE> cases = {
        {"work that differs from its file", [this] { return abandon(); }, true, true, nullptr},
        {"no record (killed before the work was written, or after a save)",
         [this] {
             const std::string h = abandon();
             // With no record, the folder is expected to be removed silently.
             unlink((h + "recovery").c_str());
             return h;
         },
         false, false, nullptr},
        {"a record that is not the editor's",
         [this] {
             const std::string h = abandon();
             // The header line is not the editor's, so the record is reported and its folder kept.
             test_write_file(h + "recovery", "something else\n0\n-\n");
             return h;
         },
         false, true, "not the editor's"},
        {"a damaged record",
         [this] {
             const std::string h = abandon();
             // The header is correct, but the lines after it are not what a written record holds.
             test_write_file(h + "recovery", "pld-avatar-editor recovery 1\nx7\n-\n/a.png");
             return h;
         },
         false, true, "damaged"},
        {"a picture cut short",
         [this] {
             const std::string h = abandon();
             const std::string png = test_read_file(h + "recovery_0.png");
             // Only the first half of the picture's bytes is kept.
             test_write_file(h + "recovery_0.png", png.substr(0, png.size() / 2));
             return h;
         },
         false, true, "recovery_0.png is damaged"},
        {"a picture with a flipped byte",
         [this] {
             const std::string h = abandon();
             std::string png = test_read_file(h + "recovery_0.png");
             // XOR with 0x40 flips a single bit in the byte 20 places from the end. Even this
             // one-bit change must count as damage.
             png[png.size() - 20] ^= 0x40;
             test_write_file(h + "recovery_0.png", png);
             return h;
         },
         false, true, "recovery_0.png is damaged"},
        {"a picture that is any PNG but the editor's",
         [this] {
             const std::string h = abandon();
             // A readable PNG of the avatar's 256 by 58 size, whose colours come from the pixel
             // coordinates, is still expected to be rejected.
             test_write_image(h + "recovery_0.png", 256, 58, 0,
                              [](int x, int y) { return al_map_rgba(x, y, 0, 255); });
             return h;
         },
         false, true, "recovery_0.png is damaged"},
        {"a missing picture",
         [this] {
             const std::string h = abandon();
             unlink((h + "recovery_0.png").c_str());
             return h;
         },
         false, true, "recovery_0.png is missing"},
        {"a tag file too large",
         [this] {
             const std::string h = abandon();
             // A name of 70000 characters is expected to be reported as too large.
             test_write_file(h + "recovery_0.ini", "[Tags]\nname=" + std::string(70000, 'x') + "\n");
             return h;
         },
         false, true, "recovery_0.ini is too large"},
        {"a record that is a link",
         [this] {
             const std::string h = abandon();
             // The record is moved out and a link to it put in its place. The link's target is
             // readable, yet the link itself is what gets reported.
             rename((h + "recovery").c_str(), file("elsewhere").c_str());
             symlink(file("elsewhere").c_str(), (h + "recovery").c_str());
             return h;
         },
         false, true, "recovery is a link"},
        {"a picture that is a link",
         [this] {
             const std::string h = abandon();
             rename((h + "recovery_0.png").c_str(), file("elsewhere.png").c_str());
             symlink(file("elsewhere.png").c_str(), (h + "recovery_0.png").c_str());
             return h;
         },
         false, true, "recovery_0.png is a link"},
        {"a damaged history older than 30 days",
         [this, month] {
             // The damage is the same as in the unlinked-picture case, but the folder is dated 31
             // days back. It is then expected to be removed, with a report, instead of kept.
             const std::string h = abandon();
             unlink((h + "recovery_0.png").c_str());
             set_age(h, month);
             return h;
         },
         false, false, "removed (older than 30 days)"},
        {"a folder another user owns",
         [this] {
             const std::string h = abandon();
             // Ownership is changed to another user and group id. Such a folder is expected to be
             // passed over without a report.
             chown(h.c_str(), 65534, 65534);
             return h;
         },
         false, true, nullptr},
        {"a folder others may write",
         [this] {
             const std::string h = abandon();
             // 0703 gives others write and search permission. Such a folder is expected to be
             // passed over silently.
             chmod(h.c_str(), 0703);
             return h;
         },
         false, true, nullptr},
        {"a folder its group may write",
         [this] {
             const std::string h = abandon();
             chmod(h.c_str(), 0770);
             return h;
         },
         false, true, nullptr},
        {"a folder that is a link",
         [this] {
             const std::string h = abandon();
             const std::string link = temp + "pld-avatar-editor-undo-lInk01";
             // The trailing '/' is stripped so the link points at the folder itself. Its name
             // carries the history prefix.
             symlink(h.substr(0, h.size() - 1).c_str(), link.c_str());
             chmod(h.c_str(), 0770); // the real one is not considered either
             return link + "/";
         },
         false, true, nullptr},
    };

    // One red stroke on av.png is written once, and every case copies that same history.
    ASSERT_NO_FATAL_FAILURE(open_avatar());
    stroke(3, RED);
    write_work();
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string history = c.make();
        ASSERT_FALSE(history.empty());
        std::string err;
        const int offers = find(&err);
        EXPECT_EQ(offers, c.offered ? 1 : 0);
        if (c.offered) {
            EXPECT_STREQ(undo_recovery_offer_file(), file("av.png").c_str());
        }
        // Appending "." resolves the folder, through the link when history is one. The check is
        // therefore on the folder, not on a leftover link.
        EXPECT_EQ(exists(history + "."), c.kept) << "the history is " << (c.kept ? "kept" : "removed");
        if (c.kept && exists(history + ".")) {
            // undo_000.png is a snapshot file. Its presence shows the search removed nothing from
            // a kept folder.
            EXPECT_TRUE(exists(history + "undo_000.png")) << "and kept whole";
        }
        if (c.report) {
            EXPECT_NE(err.find(c.report), std::string::npos) << err;
            // Exactly one newline is expected: one report line per bad history.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
        } else {
            EXPECT_EQ(err, "");
        }
        EXPECT_TRUE(exists(own() + "recovery")) << "this run's own history is never touched";
        // Every offer is let go with its folder left in place, so nothing found here carries into
        // the next case.
        undo_recovery_keep_all();
        // Out of the way of the next case.
        const std::string link = temp + "pld-avatar-editor-undo-lInk01";
        // The link has to go, or the next search would see it again.
        unlink(link.c_str());
        // The history is renamed out of the prefix rather than deleted, so later searches pass
        // over it. The index comes from the element's distance into cases; for example, the third
        // case becomes done-2.
        const std::string done = temp + "done-" + std::to_string(&c - &cases[0]);
        if (exists(history))
            rename(history.substr(0, history.size() - 1).c_str(), done.c_str());
    }
}

// Work that equals its file, and blank untitled work, is nothing to recover;
// untitled work with a drawing is offered.
TEST_F(Recovery, NothingToRecoverIsRemovedAndUntitledWorkIsOffered)
{
    struct CASE {
        const char *what;
        // titled: the avatar is opened from av.png. drawn_after_save: a stroke follows the save.
        // offered: the search is expected to find the copy.
        bool titled, drawn_after_save, offered;
    } cases[] = {
        {"saved file, changed again", true, true, true},
        {"the file holds the same picture", true, false, false},
        {"untitled with a drawing", false, true, true},
        {"untitled and blank", false, false, false},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing modified first makes New go through without the question.
        app->modified = 0;
        ui_menu_proc_file_new(0, app);
        if (c.titled) {
            ASSERT_NO_FATAL_FAILURE(open_avatar());
        }
        stroke(7, RED);
        if (c.titled) {
            ASSERT_EQ(ui_menu_proc_file_save(0, app), 1);
        }
        if (c.drawn_after_save) {
            stroke(8, GREEN);
        } else if (!c.titled) {
            // Undo brings back the blank avatar, so the written work equals the blank.
            ASSERT_TRUE(undo_restore(app)); // back to blank
        }
        // Marks the work changed, so a record is written even where the picture equals its file or
        // the blank.
        undo_recovery_changed();
        write_work();
        const std::string history = abandon();
        EXPECT_EQ(find(), c.offered ? 1 : 0);
        // Histories that are not offered are expected to be removed.
        EXPECT_EQ(exists(history), c.offered);
        if (c.offered) {
            EXPECT_EQ(undo_recovery_offer_file() != nullptr, c.titled);
            bool changed = true;
            // changed starts as true, so the check shows take setting it to false: av.png still
            // matches what the editor left.
            PELLO_AVATAR *avatar = undo_recovery_take(&changed);
            ASSERT_NE(avatar, nullptr);
            EXPECT_FALSE(changed) << "the file is as the editor left it";
            EXPECT_TRUE(undo_recovery_same_avatar(avatar, app->avatar)) << "the work as it was written";
            pello_destroy_avatar(avatar);
        }
        undo_recovery_keep_all();
        nftw(history.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

// Two abandoned histories: offered newest first, each answered in turn.
TEST_F(Recovery, TwoHistoriesAreOfferedNewestFirst)
{
    ASSERT_NO_FATAL_FAILURE(open_avatar());
    stroke(1, RED);
    write_work();
    // The copies are made at 600, 60 and 3600 seconds back. older holds av.png with red at 1.
    // newer is untitled with blue at 2. oldest is untitled with blue at 2 and green at 3.
    const std::string older = abandon(600);
    app->modified = 0;
    ui_menu_proc_file_new(0, app);
    stroke(2, BLUE);
    write_work();
    const std::string newer = abandon(60);
    // Made last but written earliest: the time of the work counts, not the
    // name or the order in the folder.
    stroke(3, GREEN);
    write_work();
    const std::string oldest = abandon(3600);

    ASSERT_EQ(find(), 3);
    EXPECT_EQ(undo_recovery_offer_file(), nullptr) << "the untitled work is newest";
    bool changed = false;
    PELLO_AVATAR *first = undo_recovery_take(&changed);
    ASSERT_NE(first, nullptr);
    // The first offer is newer. Pixel 3 is clear because the green stroke came after its copy.
    EXPECT_EQ(test_pixel(pello_avatar_face_bitmap(first, 0), 2, 0), BLUE);
    EXPECT_EQ(test_pixel(pello_avatar_face_bitmap(first, 0), 3, 0), CLEAR);
    pello_destroy_avatar(first);
    // Discard removes the offered folder, and the offers drop from 3 to 2.
    undo_recovery_discard();
    EXPECT_FALSE(exists(newer)) << "Discard removes it";
    ASSERT_EQ(undo_recovery_offers(), 2);
    EXPECT_STREQ(undo_recovery_offer_file(), file("av.png").c_str());
    // keep leaves older's folder in place and moves on to the next offer.
    undo_recovery_keep();
    EXPECT_TRUE(exists(older + "recovery")) << "a history let go stays for a later start";
    ASSERT_EQ(undo_recovery_offers(), 1);
    EXPECT_EQ(undo_recovery_offer_file(), nullptr);
    undo_recovery_keep();
    // A fresh search finds the two kept folders again; the discarded one is gone.
    EXPECT_EQ(find(), 2) << "both are offered again";
    EXPECT_TRUE(exists(oldest));
}

// Recover makes the work the avatar: unsaved changes to its file, with a new
// history whose base it is; the old history goes once this run holds the
// work. Save then writes the file, unless the file changed or vanished
// meanwhile: then Save asks for the name as Save As does.
TEST_F(Recovery, RecoverOpensTheWorkAsUnsavedChangesToItsFile)
{
    // What happens to av.png between the abandoned run and the recovery.
    enum MEANWHILE { UNTOUCHED, CHANGED, VANISHED };
    for (MEANWHILE meanwhile : {UNTOUCHED, CHANGED, VANISHED}) {
        SCOPED_TRACE(meanwhile);
        app->modified = 0;
        ui_menu_proc_file_new(0, app);
        ASSERT_NO_FATAL_FAILURE(open_avatar());
        stroke(5, RED);
        write_work();
        const std::string history = abandon();
        app->modified = 0;
        ui_menu_proc_file_new(0, app);
        if (meanwhile == CHANGED) {
            // av.png is overwritten with an all-blue picture, so the file no longer matches the
            // work.
            ASSERT_TRUE(test_write_image(file("av.png"), 256, 58, 0,
                                         [](int, int) { return al_map_rgba(0, 0, 255, 255); }));
        } else if (meanwhile == VANISHED) {
            ASSERT_EQ(unlink(file("av.png").c_str()), 0);
        }
        ASSERT_EQ(find(), 1);

        // Takes the single offer into the editor.
        app_recover_step(app);
        EXPECT_EQ(at(5, 0), RED);
        ASSERT_NE(app->file_path, nullptr);
        EXPECT_STREQ(al_path_cstr(app->file_path, '/'), file("av.png").c_str());
        EXPECT_NE(app->modified, 0) << "unsaved changes";
        char title[512];
        ASSERT_TRUE(app_format_window_title(app, title, sizeof title));
        EXPECT_EQ(title[0], '*') << title;
        EXPECT_FALSE(undo_available()) << "the recovered work is the first step's base";
        EXPECT_FALSE(exists(history)) << "the old history is gone";
        EXPECT_TRUE(exists(own() + "recovery")) << "this run holds the work";
        EXPECT_EQ(undo_recovery_offers(), 0);
        // A stroke and its undo show that the recovered picture is the base the first step returns
        // to.
        stroke(6, GREEN);
        ASSERT_TRUE(undo_restore(app));
        EXPECT_EQ(at(5, 0), RED) << "undo goes back to the recovered work";

        // The queued name is used only if Save asks. When av.png is untouched, it stays unused and
        // av.png itself is written.
        fake_dialogs_reset();
        fake_file_answers.push_back(file("other.png"));
        EXPECT_EQ(ui_menu_proc_file_save(0, app), 1);
        // When the file changed or vanished, the drawing is read back from other.png, the name the
        // dialog answered.
        ALLEGRO_BITMAP *written = al_load_bitmap(file(meanwhile == UNTOUCHED ? "av.png" : "other.png").c_str());
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(test_pixel(written, 5, 0), RED);
        al_destroy_bitmap(written);
        EXPECT_EQ(fake_file_dialogs.size(), meanwhile == UNTOUCHED ? 0u : 1u) << "Save asks for the name";
        if (!fake_file_dialogs.empty()) {
            EXPECT_EQ(fake_file_dialogs[0].initial, file("av.png")) << "starting at the original file";
        }
        EXPECT_FALSE(exists(own() + "recovery")) << "saved: nothing left to recover";
    }
}

// The recovery question names the file and has Recover as its default.
TEST_F(Recovery, TheQuestionNamesTheFileAndRecoverIsTheDefault)
{
    const std::string data = test_data_dir();
    app->box_theme = qvgui_load_theme((data + "/box_theme.ini").c_str(), 0);
    app->button_theme = qvgui_load_theme((data + "/button_theme.ini").c_str(), 0);
    ASSERT_NE(app->button_theme, nullptr);
    struct CASE {
        const char *file;
        const char *first_line;
    } cases[] = {
        {"/home/u/bob.png", "bob.png was not saved when the editor last closed."},
        {nullptr, "Untitled was not saved when the editor last closed."},
    };
    for (const CASE &c : cases) {
        // 816 is the width the dialog must fit in.
        QVGUI_DIALOG *dialog = app_create_recover_dialog(app, c.file, 816);
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(app->recover_line[0], c.first_line);
        EXPECT_STREQ(app->recover_line[1], "Recover it?");
        // Elements 3 and 4 are the two buttons, and dp holds each button's label.
        EXPECT_STREQ(static_cast<const char *>(dialog->elements[3].dp), "Recover");
        EXPECT_TRUE(dialog->elements[3].flags & QVGUI_D_SETFOCUS) << "Enter presses Recover";
        EXPECT_STREQ(static_cast<const char *>(dialog->elements[4].dp), "Discard");
        qvgui_destroy_dialog(dialog);
    }
    // A name too long for the window is cut to fit.
    const std::string long_name = "/d/" + std::string(400, 'n') + ".png";
    // At width 600, the 400-character name is expected to be shortened to end in "n..." before "
    // was not saved".
    QVGUI_DIALOG *dialog = app_create_recover_dialog(app, long_name.c_str(), 600);
    ASSERT_NE(dialog, nullptr);
    EXPECT_LE(dialog->elements[0].w, 600);
    EXPECT_NE(std::string(app->recover_line[0]).find("n... was not saved"), std::string::npos);
    qvgui_destroy_dialog(dialog);
    // The themes are freed and their pointers cleared, so the fixture never sees freed themes.
    qvgui_destroy_theme(app->box_theme);
    qvgui_destroy_theme(app->button_theme);
    app->box_theme = app->button_theme = nullptr;
}

// At start: the offers one after the other, newest first, each over the
// editor's screen; Recover with unsaved work on screen asks about it first;
// Escape leaves an offer for a later start; the start file opens last.
TEST_F(Recovery, StartUpOffersTheWorkNewestFirstThenOpensTheStartFile)
{
    const std::string data = test_data_dir();
    app->box_theme = qvgui_load_theme((data + "/box_theme.ini").c_str(), 0);
    app->button_theme = qvgui_load_theme((data + "/button_theme.ini").c_str(), 0);
    ASSERT_NE(app->button_theme, nullptr);
    ASSERT_NO_FATAL_FAILURE(open_avatar());
    stroke(1, RED);
    write_work();
    // The same three ages as in the ordering test: on_file at 600 seconds, untitled at 60, left at
    // 3600. Only left is never recovered.
    const std::string on_file = abandon(600);
    app->modified = 0;
    ui_menu_proc_file_new(0, app);
    stroke(2, BLUE);
    write_work();
    const std::string untitled = abandon(60);
    stroke(3, GREEN);
    write_work();
    const std::string left = abandon(3600);
    app->modified = 0;
    ui_menu_proc_file_new(0, app);
    ASSERT_TRUE(pello_save_avatar(app->avatar, file("start.png").c_str()));
    // start_file is a heap copy made with al_malloc. The start tasks are expected to set it to
    // null once the file is opened.
    app->start_file = static_cast<char *>(al_malloc(file("start.png").size() + 1));
    strcpy(app->start_file, file("start.png").c_str());

    // Each call is one frame's step of the start tasks.
    auto ticks = [&](int n) {
        for (int i = 0; i < n; i++)
            app_run_start_tasks(app);
    };
    // The top dialog on the players' stack, or null when none is shown.
    auto top = [&]() -> const QVGUI_ELEMENT * {
        return qvgui_dialog_players > 0 ? qvgui_dialog_player[qvgui_dialog_players - 1]->dialog : nullptr;
    };
    app_begin_start_tasks(app);
    ASSERT_EQ(undo_recovery_offers(), 3);
    // Three steps show nothing; the question comes on the fourth.
    ticks(3);
    EXPECT_EQ(top(), nullptr) << "no question before the first frames";
    ticks(1);
    ASSERT_NE(app->recover_dialog, nullptr);
    ASSERT_EQ(top(), app->recover_dialog->elements) << "the newest work is offered first";
    EXPECT_STREQ(app->recover_line[0], "Untitled was not saved when the editor last closed.");
    // Recover is pressed, then the dialog is closed as the framework would close it. The next step
    // carries out the recovery.
    ui_proc_recover(nullptr, app); // Recover, then the question closes
    qvgui_close_dialog(app->recover_dialog);
    ticks(1);
    EXPECT_EQ(test_pixel(face(0), 2, 0), BLUE) << "recovered";
    EXPECT_EQ(app->file_path, nullptr);
    EXPECT_FALSE(exists(untitled));

    ticks(1);
    ASSERT_EQ(top(), app->recover_dialog->elements) << "then the next one";
    EXPECT_STREQ(app->recover_line[0], "av.png was not saved when the editor last closed.");
    ui_proc_recover(nullptr, app);
    qvgui_close_dialog(app->recover_dialog);
    // Taking av.png's work would replace the recovered untitled work, which is unsaved, so the
    // editor asks first. Discard answers that question.
    ticks(1);
    ASSERT_EQ(top(), app->unsaved_dialog->elements) << "the recovered untitled work is unsaved: asked first";
    ui_proc_unsaved_discard(nullptr, app);
    qvgui_close_dialog(app->unsaved_dialog);
    EXPECT_EQ(test_pixel(face(0), 1, 0), RED);
    ASSERT_NE(app->file_path, nullptr);
    EXPECT_STREQ(al_path_cstr(app->file_path, '/'), file("av.png").c_str());
    EXPECT_FALSE(exists(on_file));

    ticks(1);
    ASSERT_EQ(top(), app->recover_dialog->elements) << "the oldest last";
    // Closing without a button, as Escape does, keeps the offer for a later start.
    qvgui_close_dialog(app->recover_dialog); // Escape
    ticks(1);
    EXPECT_TRUE(exists(left + "recovery")) << "left in place for a later start";
    // Opening start.png would replace av.png's recovered work, which is unsaved, so the editor
    // asks again.
    ASSERT_EQ(top(), app->unsaved_dialog->elements) << "the start file: av.png's work is unsaved";
    ui_proc_unsaved_discard(nullptr, app);
    qvgui_close_dialog(app->unsaved_dialog);
    ASSERT_NE(app->file_path, nullptr);
    EXPECT_STREQ(al_path_cstr(app->file_path, '/'), file("start.png").c_str()) << "the start file opens last";
    ticks(1);
    EXPECT_FALSE(app->start_tasks) << "all done";
    EXPECT_EQ(app->start_file, nullptr);
    EXPECT_EQ(app->recover_dialog, nullptr);
    qvgui_destroy_theme(app->box_theme);
    qvgui_destroy_theme(app->button_theme);
    app->box_theme = app->button_theme = nullptr;
}

// Losing the focus makes a pending change due at once; a stroke under way
// puts the writing off until it has ended.
TEST_F(Recovery, LosingTheFocusWritesTheWorkOnceNoStrokeIsUnderWay)
{
    ASSERT_NO_FATAL_FAILURE(open_avatar());
    stroke(3, RED);
    ALLEGRO_EVENT event{};
    event.type = ALLEGRO_EVENT_KEY_DOWN;
    // A key press does not make the change due. The event is not consumed, and no record appears.
    EXPECT_FALSE(app_recovery_event(app, &event));
    EXPECT_FALSE(exists(own() + "recovery")) << "not due yet";
    // Draw mode stands for a stroke under way.
    app->mode = APP_MODE_DRAW;
    // Losing the focus makes the change due, but the draw mode puts the writing off. The return
    // value is false so the framework still handles the event.
    event.type = ALLEGRO_EVENT_DISPLAY_SWITCH_OUT;
    EXPECT_FALSE(app_recovery_event(app, &event)) << "the event goes on to the framework";
    EXPECT_FALSE(exists(own() + "recovery")) << "a stroke is under way";
    app->mode = APP_MODE_UI;
    event.type = ALLEGRO_EVENT_KEY_UP;
    // Back in UI mode, the next event (here a key release) writes the work, and nothing stays
    // pending or due.
    app_recovery_event(app, &event);
    EXPECT_TRUE(exists(own() + "recovery")) << "written once the stroke ended";
    EXPECT_FALSE(undo_recovery_pending());
    EXPECT_FALSE(undo_recovery_due());
}

}  // namespace
