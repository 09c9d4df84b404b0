// Help > Manual opens the manual page with the desktop's handler; the page
// itself covers the editor.
#include "editor/commands/help_commands.h"
#include "tests/editor/command_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// A stand-in xdg-open on the PATH writes its arguments, one per line.
class Manual : public CommandTest {
protected:
    std::string log, old_path;
    void SetUp() override
    {
        CommandTest::SetUp();
        log = file("args");
        const std::string script = file("xdg-open");
        // The script appends each argument on its own line, so a single URL argument reads back as
        // that URL and one newline.
        ASSERT_TRUE(test_write_file(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log +
                                                "'; done\n"));
        // Executable bits are needed for the shell to run the script when it is found on the PATH.
        chmod(script.c_str(), 0755);
        // getenv may return null when PATH is unset; an empty string is kept so TearDown can still
        // set it back.
        old_path = getenv("PATH") ? getenv("PATH") : "";
        // The test directory goes first, so this xdg-open is found before any other on the PATH.
        setenv("PATH", (dir + ":" + old_path).c_str(), 1);
    }
    // PATH is put back before the base TearDown, so later tests launch the real handler again.
    void TearDown() override
    {
        setenv("PATH", old_path.c_str(), 1);
        CommandTest::TearDown();
    }
    std::string opened()
    {
        for (int i = 0; i < 200 && test_read_file(log).empty(); i++)
            usleep(20000);
        return test_read_file(log);
    }
};

TEST_F(Manual, OpensTheAbsoluteFileUrlOfThePage)
{
    char *cwd = al_get_current_directory();
    ASSERT_NE(cwd, nullptr);
    const std::string start(cwd);
    al_free(cwd);
    // A data root whose name needs escaping in a URL.
    const std::string root = dir + "/my docs#1";
    ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
    ASSERT_EQ(chdir(root.c_str()), 0);
    // Runs while the working directory is the odd-named root, so the expected URL shows that the
    // page path is built from the current directory plus data/manual/index.htm.
    ui_menu_proc_help_manual(0, app);
    // The start directory is restored before the check, so a failed expectation does not leave
    // later tests in this directory.
    ASSERT_EQ(chdir(start.c_str()), 0);
    EXPECT_EQ(opened(), "file://" + dir + "/my%20docs%231/data/manual/index.htm\n");
}

TEST_F(Manual, AboutShowsTheAboutBoxWithoutData)
{
    // About opens one dialog with no user data, and that dialog is the application's about dialog.
    ui_menu_proc_help_about(0, app);
    ASSERT_EQ(qvgui_get_active_dialogs(), 1);
    EXPECT_EQ(qvgui_dialog_player[0]->user_data, nullptr);
    EXPECT_EQ(shown_dialog(), app->about_dialog);
}

TEST(ManualPage, IsOneSelfContainedPageCoveringTheEditor)
{
    const std::string page = test_read_file(test_data_dir() + "/manual/index.htm");
    ASSERT_FALSE(page.empty()) << "the manual is copied next to the executable";
    EXPECT_EQ(page.find("http://"), std::string::npos) << "nothing is fetched from elsewhere";
    EXPECT_EQ(page.find("https://"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    const char *topics[] = {
        // tools
        "Pencil", "Line", "Fill", "Rectangle", "Filled Rectangle", "Clear", "Circle", "Filled Circle", "Select",
        // faces, colours, selections
        "Normal", "Happy", "Pain", "Upset", "transparent", "floating",
        // menu commands
        "New", "Open", "Save As", "Edit Tags", "Quit", "Undo", "Redo", "Cut", "Copy", "Paste", "Mirror", "Flip",
        "Clockwise", "Counter-Clockwise", "Shift Up", "Shift Down", "Shift Left", "Shift Right", "Load Image",
        "Manual", "About",
        // shortcuts
        "Ctrl+N", "Ctrl+O", "Ctrl+Q", "Ctrl+S", "Ctrl+A", "Ctrl+Z", "Ctrl+B", "Ctrl+X", "Ctrl+C", "Ctrl+V",
        "Ctrl+Right", "Ctrl+Left", "Ctrl+L", "F1", "Ctrl+Y", "Ctrl+Shift+Z", "Ctrl+Shift+S",
        // the View menu, the recent files, the command line
        "View", "Grid", "Mirror Drawing", "Open Recent", "Clear List", "recently-used.xbel", "[Recent]",
        "--make_preview", "--check",
        // files
        ".png", ".ini", ".qva", ".pda", ".pcx", "settings.ini",
    };
    for (const char *topic : topics)
        EXPECT_NE(page.find(topic), std::string::npos) << topic;
    // Every picture the page shows is in the manual's folder.
    for (size_t at = page.find("src=\""); at != std::string::npos; at = page.find("src=\"", at + 1)) {
        // at + 5 skips the five characters of src=", so the value lies between there and the next
        // quote.
        const size_t end = page.find('"', at + 5);
        const std::string src = page.substr(at + 5, end - at - 5);
        // Each src is taken as relative to the manual's folder.
        EXPECT_TRUE(al_filename_exists((test_data_dir() + "/manual/" + src).c_str())) << src;
    }
}

}  // namespace
