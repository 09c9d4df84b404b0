// The undo history: snapshots on disk, the counters, `modified`, and the
// private directory each run keeps them in.
#include "tests/editor/command_fixture.h"

#include "editor/screen/screen.h"
#include "editor/commands/edit_commands.h"
#include "editor/commands/file_commands.h"
#include "editor/picture/recovery.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

// Exercises the editor's undo and redo history through the fixture's app: a stroke calls
// undo_store and then paints one pixel, and each test checks the numbered snapshot files, the
// undo_states and redo_states counters and app->modified after each step. Failure cases put a
// directory where a snapshot must be written, to show that unwritten snapshots are not counted and
// that a step which cannot keep the current picture is refused. Later tests cover where the
// history lives: a 0700 directory under the temp path, locked with flock while it exists and swept
// at start once no editor holds that lock. The last pair runs this test binary again as a second
// editor, passing it a report path through the environment that environ is copied from.
extern char **environ;

namespace {

class Undo : public CommandTest {
protected:
    // A stroke as the canvas press makes it: a snapshot, then the change.
    void stroke(int x, TestRGBA colour)
    {
        ASSERT_TRUE(undo_store(app));
        put(x, 0, color_of(colour));
    }

    // Joins the history directory and a file name with no separator, so the directory string is
    // expected to end in one, as every use in these tests relies on.
    std::string history(const std::string &name) const { return std::string(undo_history_directory()) + name; }
};

TEST_F(Undo, SequenceOfThreeStrokesUndoRedoAndANewStroke)
{
    stroke(0, RED);
    stroke(1, GREEN);
    stroke(2, BLUE);
    for (const char *name : {"undo_000.png", "undo_001.png", "undo_002.png", "undo_002.ini"})
        EXPECT_TRUE(al_filename_exists(history(name).c_str())) << name;
    // Each store adds one to both counters: three strokes write undo_000 to undo_002 and leave
    // undo_states and modified at 3.
    EXPECT_EQ(undo_states, 3);
    EXPECT_EQ(app->modified, 3);
    EXPECT_TRUE(undo_available());
    EXPECT_FALSE(redo_available());

    // Undo first saves the current picture as redo_000, then loads undo_002, moving the counts to
    // 2 undo and 1 redo and lowering modified to 2.
    ui_menu_proc_edit_undo(0, app);
    EXPECT_EQ(at(2, 0), CLEAR) << "the third stroke is undone";
    EXPECT_EQ(at(1, 0), GREEN);
    EXPECT_EQ(undo_states, 2);
    EXPECT_EQ(redo_states, 1);
    EXPECT_EQ(app->modified, 2);
    EXPECT_TRUE(al_filename_exists(history("redo_000.png").c_str()));
    EXPECT_TRUE(qvf_refresh_menus_needed);

    ui_menu_proc_edit_redo(0, app);
    EXPECT_EQ(at(2, 0), BLUE) << "the third stroke is back";
    EXPECT_EQ(undo_states, 3);
    EXPECT_EQ(redo_states, 0);
    EXPECT_EQ(app->modified, 3);

    // After this undo, undo_states is 2, so the next store writes undo_002 again and the count
    // returns to 3.
    ui_menu_proc_edit_undo(0, app);
    stroke(5, RED);
    EXPECT_EQ(undo_states, 3) << "the new stroke wrote undo_002 again";
    EXPECT_EQ(redo_states, 0) << "and dropped the redo history";
    // The new stroke cleared the redo count, so there is nothing to step forward to.
    EXPECT_FALSE(redo_restore(app));
}

TEST_F(Undo, StepsWithNothingAvailableChangeNothing)
{
    // On a fresh history both counters are 0, so neither step has a snapshot to load.
    EXPECT_FALSE(undo_restore(app));
    EXPECT_FALSE(redo_restore(app));
    stroke(0, RED);
    ui_menu_proc_file_new(0, app);  // modified is 1: New only asks
    EXPECT_EQ(app->unsaved_action, APP_UNSAVED_NEW);
    EXPECT_EQ(shown_dialog(), app->unsaved_dialog);
    // With modified cleared, New no longer asks and resets the counters instead.
    app->modified = 0;
    ui_menu_proc_file_new(0, app);
    EXPECT_FALSE(undo_available()) << "older files stay on disk, but New starts a new history";
    EXPECT_TRUE(al_filename_exists(history("undo_000.png").c_str()));
    EXPECT_FALSE(undo_restore(app));
    EXPECT_EQ(app->modified, 0);
}

TEST_F(Undo, UndoAfterSaveGoesBelowZero)
{
    stroke(0, RED);
    app->file_path = al_create_path(file("saved.png").c_str());
    // Saving resets modified from 1 to 0, so the saved file becomes the reference point.
    ASSERT_EQ(ui_menu_proc_file_save(0, app), 1);
    EXPECT_EQ(app->modified, 0);
    char title[1024];
    ASSERT_TRUE(app_format_window_title(app, title, sizeof title));
    EXPECT_EQ(title, std::string("saved.png - Pello Deluxe Avatar Editor"));
    // Undoing past the save lowers modified to -1; any non-zero value, negative as well, counts as
    // unsaved for the title and for Quit.
    ui_menu_proc_edit_undo(0, app);
    EXPECT_EQ(app->modified, -1) << "the picture differs from the saved one again";
    ASSERT_TRUE(app_format_window_title(app, title, sizeof title));
    EXPECT_EQ(title, std::string("*saved.png - Pello Deluxe Avatar Editor")) << "the title shows the marker";
    EXPECT_EQ(at(0, 0), CLEAR);
    ui_menu_proc_file_exit(0, app);
    EXPECT_FALSE(qvf_quit) << "Quit asks about the unsaved changes";
    EXPECT_EQ(app->unsaved_action, APP_UNSAVED_QUIT);
    EXPECT_EQ(shown_dialog(), app->unsaved_dialog);
}

TEST_F(Undo, SnapshotNamesHaveAtLeastThreeDigits)
{
    struct {
        int counter;
        const char *name;
    } cases[] = {{0, "undo_000.png"}, {7, "undo_007.png"}, {999, "undo_999.png"}, {1000, "undo_1000.png"}};
    for (const auto &c : cases) {
        // Setting the counter directly chooses which file the next store writes, so each case
        // checks the name for one number: 7 becomes undo_007, while 1000 needs four digits and
        // gets no padding.
        undo_states = c.counter;
        ASSERT_TRUE(undo_store(app));
        EXPECT_STREQ(undo_fn, c.name);
        EXPECT_TRUE(al_filename_exists(history(c.name).c_str())) << c.name;
        EXPECT_EQ(undo_states, c.counter + 1);
    }
}

TEST_F(Undo, UndoRestoresTheTags)
{
    strcpy(app->avatar->name, "Before");
    strcpy(app->avatar->comment, "old comment");
    // The snapshot keeps the name and comment next to the pixels, so the tags come back with undo
    // and go forward again with redo.
    ASSERT_TRUE(undo_store(app));
    strcpy(app->avatar->name, "After");
    app->avatar->comment[0] = '\0';
    ASSERT_TRUE(undo_restore(app));
    EXPECT_STREQ(app->avatar->name, "Before");
    EXPECT_STREQ(app->avatar->comment, "old comment");
    ASSERT_TRUE(redo_restore(app));
    EXPECT_STREQ(app->avatar->name, "After");
    EXPECT_STREQ(app->avatar->comment, "");
}

TEST_F(Undo, TheCurrentFaceSurvivesAStep)
{
    // The face is set before the stroke, so the check below shows that a restore keeps the
    // selected face rather than resetting it.
    app->current_face = 2;
    stroke(3, GREEN);
    ui_menu_proc_edit_undo(0, app);
    EXPECT_EQ(app->current_face, 2);
    EXPECT_EQ(at(3, 0), CLEAR);
    EXPECT_NE(app->avatar->source, nullptr) << "a restored avatar is in the loaded form";
}

// A snapshot whose file cannot be written (here a directory stands where it
// must go) is not counted: undoing must never land on a missing file. The
// change it came before still counts as unsaved.
TEST_F(Undo, OnlyWrittenSnapshotsAreCounted)
{
    stroke(0, RED);
    // The stroke wrote undo_000 and set the count to 1, so the next store must write undo_001; a
    // directory by that name makes the write fail.
    ASSERT_EQ(mkdir(history("undo_001.png").c_str(), 0700), 0);
    ASSERT_EQ(undo_states, 1);
    const int modified = app->modified;

    EXPECT_FALSE(undo_store(app));
    EXPECT_EQ(undo_states, 1);
    // The count stays at 1 while modified still grows, so the change painted next is unsaved even
    // though no snapshot precedes it.
    EXPECT_EQ(app->modified, modified + 1) << "Quit must still ask about the change that follows";
    put(1, 0, color_of(GREEN));
    ASSERT_TRUE(undo_restore(app)) << "Undo goes back to the last snapshot that exists";
    EXPECT_EQ(at(0, 0), CLEAR);
}

// Undo and Redo write the current picture before replacing it; when that
// cannot be written the step is refused, because the picture exists nowhere
// else.
TEST_F(Undo, StepIsRefusedWhenTheCurrentPictureCannotBeKept)
{
    stroke(0, RED);
    stroke(1, GREEN);
    // With two strokes, undo must first write the current picture as redo_000 before loading
    // undo_001; the directory makes that write fail.
    ASSERT_EQ(mkdir(history("redo_000.png").c_str(), 0700), 0);
    EXPECT_FALSE(undo_restore(app));
    EXPECT_EQ(at(1, 0), GREEN);
    EXPECT_EQ(undo_states, 2);
    EXPECT_EQ(redo_states, 0);
    EXPECT_EQ(app->modified, 2);

    ASSERT_EQ(rmdir(history("redo_000.png").c_str()), 0);
    // After this successful undo, undo_states is 1, so a redo must write the current picture as
    // undo_001 before loading redo_000; replacing that file with a directory makes redo fail.
    ASSERT_TRUE(undo_restore(app));
    ASSERT_EQ(unlink(history("undo_001.png").c_str()), 0);
    ASSERT_EQ(mkdir(history("undo_001.png").c_str(), 0700), 0);
    EXPECT_FALSE(redo_restore(app));
    EXPECT_EQ(at(1, 0), CLEAR);
    EXPECT_EQ(redo_states, 1);
}

TEST_F(Undo, HistoryLivesInAPrivateDirectoryOfItsOwn)
{
    const std::string temp = al_path_cstr(qvf_temp_path, '/');
    // Something planted under the old shared name must not be written through.
    const std::string victim = file("victim");
    ASSERT_TRUE(test_write_file(victim, "keep me"));
    unlink((temp + "undo_000.png").c_str());
    // A symbolic link at the old path in the shared temp directory points at the victim file; a
    // write that followed it would overwrite "keep me".
    ASSERT_EQ(symlink(victim.c_str(), (temp + "undo_000.png").c_str()), 0);

    stroke(0, RED);
    const std::string history_dir = undo_history_directory();
    // The history path must start with the temp path yet differ from it, meaning it is a
    // subdirectory of temp.
    EXPECT_EQ(history_dir.compare(0, temp.size(), temp), 0) << history_dir << " is inside " << temp;
    EXPECT_NE(history_dir, temp);
    struct stat st;
    ASSERT_EQ(stat(history_dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "only this user can enter it";
    EXPECT_TRUE(al_filename_exists(history("undo_000.png").c_str()));
    EXPECT_EQ(test_read_file(victim), "keep me");
    unlink((temp + "undo_000.png").c_str());

    undo_remove_history();
    EXPECT_FALSE(al_filename_exists(history_dir.c_str())) << "the history goes when the program ends";
    // Storing again after the removal creates a fresh directory, whose name must differ from the
    // one just removed.
    stroke(1, RED);
    EXPECT_NE(std::string(undo_history_directory()), history_dir) << "a later run gets a new directory";
}

// Start-up removes the history directories of editors that are no longer
// running: this program's names only, this user's only, no links, and never
// one whose lock a running editor holds.
TEST_F(Undo, HistoriesOfEditorsNoLongerRunningAreRemoved)
{
    std::string temp = al_path_cstr(qvf_temp_path, '/');
    if (temp.back() != '/')
        temp += '/';
    stroke(0, RED); // this run's own history
    const std::string own = undo_history_directory();

    // Each fake history holds a full snapshot and a partly written one, so a kept directory can be
    // checked as whole and a removed one shows that its contents went too.
    auto make = [&](const std::string &path) {
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        EXPECT_TRUE(test_write_file(path + "/undo_000.png", "snapshot"));
        EXPECT_TRUE(test_write_file(path + "/.undo_000.png.pld-Ab3xYz", "half a snapshot"));
    };
    const std::string dead = temp + "pld-avatar-editor-undo-dEad01";
    const std::string dead_empty = temp + "pld-avatar-editor-undo-dEad02";
    const std::string held = temp + "pld-avatar-editor-undo-hEld01";
    // Its suffix has five characters where the other names have six, and the test expects it to
    // stay.
    const std::string other_name = temp + "pld-avatar-editor-undo-dEad0";
    const std::string other_user = temp + "pld-avatar-editor-undo-nObody";
    const std::string link = temp + "pld-avatar-editor-undo-lInk01";
    const std::string linked = file("linked");
    const std::string plain_file = temp + "pld-avatar-editor-undo-fIle01";
    make(dead);
    ASSERT_EQ(mkdir(dead_empty.c_str(), 0700), 0);
    make(held);
    make(other_name);
    make(other_user);
    // Changing the owner needs the rights to chown; the directory must then belong to someone
    // other than the user running the test.
    ASSERT_EQ(chown(other_user.c_str(), 65534, 65534), 0);
    make(linked);
    ASSERT_EQ(symlink(linked.c_str(), link.c_str()), 0);
    ASSERT_TRUE(test_write_file(plain_file, "not a directory"));
    // A running editor holds its lock (here on an open file of its own).
    const int held_fd = open(held.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held_fd, 0);
    // This holds an exclusive lock on the held directory, the same kind of lock the editor keeps
    // on its own history.
    ASSERT_EQ(flock(held_fd, LOCK_EX | LOCK_NB), 0);

    undo_recovery_find(); // what a start does: nothing to recover is removed
    undo_recovery_keep_all();

    EXPECT_FALSE(al_filename_exists(dead.c_str())) << "the history of an editor no longer running goes";
    EXPECT_FALSE(al_filename_exists(dead_empty.c_str())) << "one killed before its first snapshot too";
    for (const std::string &kept : {held, other_name, other_user, linked}) {
        EXPECT_TRUE(al_filename_exists((kept + "/undo_000.png").c_str())) << kept << " stays whole";
        EXPECT_TRUE(al_filename_exists((kept + "/.undo_000.png.pld-Ab3xYz").c_str())) << kept << " stays whole";
    }
    EXPECT_TRUE(al_filename_exists((own + "undo_000.png").c_str())) << "this run's own history stays";
    struct stat st;
    // The link itself must still exist after the sweep, not only its target.
    EXPECT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_EQ(test_read_file(plain_file), "not a directory");

    // Once the editor holding it is gone, its history goes too.
    close(held_fd);
    undo_recovery_find(); // what a start does: nothing to recover is removed
    undo_recovery_keep_all();
    EXPECT_FALSE(al_filename_exists(held.c_str()));
    EXPECT_TRUE(al_filename_exists((own + "undo_000.png").c_str()));

    // The sweep left these in place, so the test removes them itself to keep the temp directory
    // clean for later runs.
    for (const std::string &path : {other_name, other_user, linked}) {
        for (const char *name : {"/undo_000.png", "/.undo_000.png.pld-Ab3xYz"})
            unlink((path + name).c_str());
        rmdir(path.c_str());
    }
    unlink(link.c_str());
    unlink(plain_file.c_str());
}

// This run's history directory is locked for as long as it exists.
TEST_F(Undo, TheHistoryDirectoryIsLockedWhileItExists)
{
    stroke(0, RED);
    const std::string own = undo_history_directory();
    const int fd = open(own.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // The non-blocking lock attempt fails because the editor already holds the lock on its own
    // history directory.
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock is held";
    close(fd);
    undo_remove_history();
    EXPECT_FALSE(al_filename_exists(own.c_str()));
}

// Run as a second editor by TwoEditorsKeepTheirHistoriesApart: snapshots of a
// face with a green pixel, then reports its history directory.
TEST_F(Undo, SecondEditorForTwoEditorsTest)
{
    const char *report = getenv("PLD_UNDO_CHILD_REPORT");
    // Without the variable this is an ordinary test run, so it skips instead of acting as the
    // second editor.
    if (!report)
        GTEST_SKIP() << "run by TwoEditorsKeepTheirHistoriesApart";
    put(0, 0, color_of(GREEN));
    ASSERT_TRUE(undo_store(app));
    // Two stores leave undo_000 and undo_001 in this process's directory; the parent's directory
    // has only undo_000.
    ASSERT_TRUE(undo_store(app));
    ASSERT_TRUE(test_write_file(report, undo_history_directory()));
    // Exiting here skips the fixture's teardown, so the history directory stays on disk for the
    // parent to inspect.
    exit(0);  // leaves its history behind, as a running editor would
}

TEST_F(Undo, TwoEditorsKeepTheirHistoriesApart)
{
    stroke(0, RED);
    const std::string mine = undo_history_directory();

    const std::string report = file("child-history");
    std::string env_report = "PLD_UNDO_CHILD_REPORT=" + report;
    // The child's environment is this process's own plus the report variable; env_report must stay
    // alive until the spawn has copied it.
    std::vector<char *> env;
    for (char **e = environ; *e; e++)
        env.push_back(*e);
    env.push_back(&env_report[0]);
    env.push_back(nullptr);
    // argv must point to writable characters, so both arguments are held in std::string objects
    // and passed as pointers into them.
    std::string self = "/proc/self/exe", filter = "--gtest_filter=Undo.SecondEditorForTwoEditorsTest";
    char *argv[] = {&self[0], &filter[0], nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string theirs = test_read_file(report);
    ASSERT_FALSE(theirs.empty());
    EXPECT_NE(theirs, mine);
    EXPECT_TRUE(al_filename_exists((theirs + "undo_001.png").c_str()));
    EXPECT_FALSE(al_filename_exists((mine + "undo_001.png").c_str()));

    // Undo loads undo_000 from this process's own directory; loading the child's files would have
    // brought back its green pixel instead.
    ASSERT_TRUE(undo_restore(app));
    EXPECT_EQ(at(0, 0), CLEAR) << "my own snapshot came back, not the other editor's";
    // The child ended without removing its history, so the parent deletes the two snapshots, each
    // with its tag file, and then the directory.
    for (const char *name : {"undo_000.png", "undo_000.ini", "undo_001.png", "undo_001.ini"})
        unlink((theirs + name).c_str());
    rmdir(theirs.c_str());
}

}  // namespace
