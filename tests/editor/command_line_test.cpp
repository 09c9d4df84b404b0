// The command line: how arguments are read, and what the built program does
// with each kind of command line, with and without an X server.
#include "editor/app_state.h"
#include "editor/start/command_line.h"
#include "support/x_servers.h"
#include "support/run_program.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "tests/editor/avatar_files.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// ---- Reading the arguments ------------------------------------------------

TEST(CommandLineParse, ArgumentsDecideTheCommandAndTheFile)
{
    struct {
        std::vector<const char *> args;
        int command;
        const char *file;  // null: none
    } cases[] = {
        {{}, APP_COMMAND_EDIT, nullptr},
        {{"bob.png"}, APP_COMMAND_EDIT, "bob.png"},
        {{"bob.png", "other.png"}, APP_COMMAND_EDIT, "bob.png"},
        {{"-", "", "my avatar.pcx"}, APP_COMMAND_EDIT, "my avatar.pcx"},
        // "--" ends the options: a file may start with "-".
        {{"--", "-odd.png", "bob.png"}, APP_COMMAND_EDIT, "-odd.png"},
        // Options the program does not know, wherever they stand before the
        // files of --make_preview or --check.
        {{"--frob", "bob.png", "other.png"}, APP_COMMAND_UNKNOWN, "--frob"},
        {{"--MAKE_PREVIEW", "--make_preview=x", "--help=1", "-h", "-v"}, APP_COMMAND_UNKNOWN, "--MAKE_PREVIEW"},
        {{"bob.png", "--help", "-v"}, APP_COMMAND_UNKNOWN, "-v"},
        {{"-x", "--make_preview", "face.png"}, APP_COMMAND_UNKNOWN, "-x"},
        {{"--help"}, APP_COMMAND_HELP, nullptr},
        {{"bob.png", "--help", "--version"}, APP_COMMAND_HELP, nullptr},
        {{"--version", "--help"}, APP_COMMAND_VERSION, nullptr},
        {{"--make_preview"}, APP_COMMAND_USAGE, nullptr},
        {{"bob.png", "--make_preview"}, APP_COMMAND_USAGE, nullptr},
        {{"--make_preview", "face.png"}, APP_COMMAND_MAKE_PREVIEW, "face.png"},
        {{"bob.png", "--make_preview", "face.png", "--help"}, APP_COMMAND_MAKE_PREVIEW, "face.png"},
        // The preview's files are the later arguments, whatever they look like.
        {{"--make_preview", "--help"}, APP_COMMAND_MAKE_PREVIEW, "--help"},
        {{"--make_preview", ""}, APP_COMMAND_MAKE_PREVIEW, ""},
        {{"--check"}, APP_COMMAND_CHECK_USAGE, nullptr},
        {{"--help", "--check", "a.png", "--bogus"}, APP_COMMAND_CHECK, "a.png"},
    };
    for (const auto &c : cases) {
        std::vector<char *> argv{const_cast<char *>("pld-avatar-editor")};
        std::string shown;
        for (const char *a : c.args) {
            argv.push_back(const_cast<char *>(a));
            shown += std::string(" [") + a + "]";
        }
        APP_COMMAND_LINE line = app_parse_command_line(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.command, c.command) << shown;
        // The commands that take files: the first of them, and how many.
        const char *file = line.file;
        if (line.command == APP_COMMAND_MAKE_PREVIEW || line.command == APP_COMMAND_CHECK) {
            ASSERT_GT(line.file_count, 0) << shown;
            EXPECT_EQ(line.first_file + line.file_count, static_cast<int>(argv.size())) << shown;
            file = argv[line.first_file];
        }
        if (c.file)
            EXPECT_STREQ(file, c.file) << shown;
        else
            EXPECT_EQ(file, nullptr) << shown;
    }
}

TEST(CommandLineParse, FileArgumentIsKeptAbsoluteForStartUp)
{
    char *cwd = al_get_current_directory();
    ASSERT_NE(cwd, nullptr);
    const std::string start = cwd;
    al_free(cwd);
    struct {
        const char *arg, *want;
    } cases[] = {
        {"sub/bob.png", nullptr},  // relative: under the start directory
        {"/elsewhere/bob.PCX", "/elsewhere/bob.PCX"},
    };
    for (const auto &c : cases) {
        APP_STATE app = {};
        char *argv[] = {const_cast<char *>("pld-avatar-editor"), const_cast<char *>("-"),
                        const_cast<char *>(c.arg), const_cast<char *>("ignored.png")};
        EXPECT_FALSE(app_run_command_line(&app, 4, argv)) << "the editor is to start";
        EXPECT_FALSE(app.command_line_done);
        ASSERT_NE(app.start_file, nullptr) << c.arg;
        EXPECT_EQ(std::string(app.start_file), c.want ? std::string(c.want) : start + "/sub/bob.png");
        al_free(app.start_file);
    }
    APP_STATE app = {};
    char *argv[] = {const_cast<char *>("pld-avatar-editor"), const_cast<char *>("--unknown")};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(app_run_command_line(&app, 2, argv)) << "an unknown option ends the program";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown option --unknown"), std::string::npos);
    EXPECT_TRUE(app.command_line_done);
    EXPECT_EQ(app.exit_status, APP_EXIT_USAGE);
    EXPECT_EQ(app.start_file, nullptr);
}

// The manual page and --help name every option the program knows.
TEST(CommandLineParse, ManualPageAndHelpListEveryOption)
{
    const std::string man = test_read_file(test_source_dir() + "/packaging/pld-avatar-editor.1");
    ASSERT_FALSE(man.empty());
    const size_t options = man.find(".SH OPTIONS");
    ASSERT_NE(options, std::string::npos);
    const std::string section = man.substr(options, man.find(".SH ", options + 1) - options);
    ASSERT_GE(app_option_count, 3);
    for (int i = 0; i < app_option_count; i++) {
        std::string roff;  // "-" is written "\-" in the page
        for (const char *p = app_options[i].name; *p; p++)
            roff += *p == '-' ? std::string("\\-") : std::string(1, *p);
        // Each option is an entry of its own: a ".TP" line, then the option.
        const bool entry = section.find("\n.TP\n.B " + roff + "\n") != std::string::npos ||
                           section.find("\n.TP\n.BI " + roff + " ") != std::string::npos;
        EXPECT_TRUE(entry) << app_options[i].name << " has no entry under OPTIONS";
        EXPECT_NE(std::string(app_usage_text).find(app_options[i].name), std::string::npos) << app_options[i].name;
    }
    EXPECT_NE(section.find("\n.TP\n.I avatar_file\n"), std::string::npos) << "the file argument has no entry";
    EXPECT_NE(man.find("\"pld-avatar-editor " PLD_TEST_VERSION "\""), std::string::npos) << "the page's version";
}

// ---- The built program ----------------------------------------------------

// Where the program's X server is.
enum class Display {
    Real,         // the test's X server
    Unset,        // no DISPLAY at all
    Silent,       // a server that never answers: any use of X hangs and is seen
    Unreachable,  // nothing listens there
};

enum class Preview {
    None,       // no avatar involved
    Reference,  // face.qva must equal the reference made before previews ran without a display
    Absent,     // no face.qva may exist
    Blocked,    // face.qva is a directory and must stay one
};

// What face.png in the avatar folder holds.
enum class Avatar {
    Good,  // the translucent test avatar
    Junk,  // bytes that are no image
};

struct CommandCase {
    const char *name;
    std::vector<std::string> args;
    Avatar avatar;
    Display display;
    int status;
    std::string output;  // "{dir}" stands for the avatar folder, "{display}" for DISPLAY
    Preview preview;
    const char *window_title;  // the editor runs: its window's title, then it is closed
};

const char *const help_text = "Usage: pld-avatar-editor [<avatar_file>]\n"
                              "       pld-avatar-editor --make_preview <avatar_file>...\n"
                              "       pld-avatar-editor --check <avatar_file>...\n"
                              "       pld-avatar-editor --help\n"
                              "       pld-avatar-editor --version\n";
const char *const version_text = "pld-avatar-editor " PLD_TEST_VERSION "\n";

const CommandCase command_cases[] = {
    // The desktop entry's command, "pld-avatar-editor %f", with a relative
    // name as a user would type it.
    {"FileArgumentOpensTheAvatar", {"face.png"}, Avatar::Good, Display::Real, 0, "", Preview::None,
     "face.png - Pello Deluxe Avatar Editor"},
    // A file named that does not load shows the error box first:
    // tests/editor/open_failure_e2e_test.cpp answers it and closes the
    // editor, still untitled.
    {"Help", {"--help"}, Avatar::Good, Display::Silent, 0, help_text, Preview::None, nullptr},
    {"HelpWithoutDisplay", {"face.png", "--help"}, Avatar::Good, Display::Unset, 0, help_text, Preview::None,
     nullptr},
    {"Version", {"--version"}, Avatar::Good, Display::Silent, 0, version_text, Preview::None, nullptr},
    // Usage lines on standard error, status 2 (avatar_check_test.cpp reads
    // standard error).
    {"UnknownOptionIsAUsageError", {"--frob", "-x", "--VERSION", "--version"}, Avatar::Good, Display::Silent, 2, "",
     Preview::None, nullptr},
    {"UnknownOptionBeforeAFileIsAUsageError", {"--bogus", "face.png"}, Avatar::Good, Display::Silent, 2, "",
     Preview::None, nullptr},
    {"MakePreviewWithDisplay", {"--make_preview", "face.png"}, Avatar::Good, Display::Real, 0, "",
     Preview::Reference, nullptr},
    {"MakePreviewWithoutDisplay", {"--make_preview", "face.png"}, Avatar::Good, Display::Unset, 0, "",
     Preview::Reference, nullptr},
    {"MakePreviewNeverContactsTheXServer", {"--make_preview", "face.png"}, Avatar::Good, Display::Silent, 0, "",
     Preview::Reference, nullptr},
    {"MakePreviewWithAFileBeforeIt", {"other.png", "--make_preview", "face.png"}, Avatar::Good, Display::Unset, 0,
     "", Preview::Reference, nullptr},
    // The avatars that do not load are named on standard error.
    {"MakePreviewOfAMissingAvatar", {"--make_preview", "missing.png"}, Avatar::Good, Display::Unset, 1, "",
     Preview::Absent, nullptr},
    {"MakePreviewOfAnUnreadableAvatar", {"--make_preview", "face.png"}, Avatar::Junk, Display::Unset, 1, "",
     Preview::Absent, nullptr},
    {"MakePreviewThatCannotBeWritten", {"--make_preview", "face.png"}, Avatar::Good, Display::Unset, 1, "",
     Preview::Blocked, nullptr},
    {"MakePreviewWithoutAFile", {"--make_preview"}, Avatar::Good, Display::Silent, 1,
     "Usage: pld-avatar-editor --make_preview <avatar_file>\n", Preview::None, nullptr},
    {"EditorWithoutDisplay", {"face.png"}, Avatar::Good, Display::Unset, 1,
     "Error: pld-avatar-editor needs a display, but DISPLAY is not set\n", Preview::None, nullptr},
    {"EditorWithUnreachableDisplay", {}, Avatar::Good, Display::Unreachable, 1,
     "Error: pld-avatar-editor needs a display, but none could be opened at DISPLAY={display}\n", Preview::None,
     nullptr},
};

// Test names show the case's name instead of its bytes.
void PrintTo(const CommandCase &c, std::ostream *os)
{
    *os << c.name;
}

std::string replace_all(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class CommandLine : public testing::TestWithParam<CommandCase> {
protected:
    std::string home, dir;
    TestSilentXServer silent;
    void SetUp() override
    {
        home = test_make_temp_dir("home");
        dir = test_make_temp_dir("avatars");
        ASSERT_FALSE(home.empty());
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { test_stop_silent_x_server(&silent); }
};

TEST_P(CommandLine, Runs)
{
    const CommandCase &c = GetParam();

    const std::string reference =
        test_read_file(test_source_dir() + "/tests/editor/preview_reference/translucent_png.qva");
    ASSERT_FALSE(reference.empty());
    if (c.avatar == Avatar::Junk)
        ASSERT_TRUE(test_write_file(dir + "/face.png", "not an image"));
    else
        ASSERT_TRUE(avatar_write_translucent_image(dir + "/face.png"));
    if (c.preview == Preview::Blocked) {
        ASSERT_EQ(mkdir((dir + "/face.qva").c_str(), 0700), 0);
    }

    std::string display_name;
    std::vector<std::string> env;
    switch (c.display) {
    case Display::Real:
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "the tests run under an X server";
        display_name = getenv("DISPLAY");
        break;
    case Display::Unset:
        env.push_back("DISPLAY");
        break;
    case Display::Silent:
        ASSERT_TRUE(test_start_silent_x_server(&silent));
        display_name = test_x_display_name(silent);
        env.push_back("DISPLAY=" + display_name);
        break;
    case Display::Unreachable:
        display_name = test_unused_x_display();
        ASSERT_FALSE(display_name.empty());
        env.push_back("DISPLAY=" + display_name);
        break;
    }

    TestRun run;
    if (c.window_title) {
        TestChild child = test_start_editor(c.args, dir, home, env);
        // A 1920 x 1080 screen gives an 816 x 848 drawing area.
        const bool found = test_wait_for_window(child.pid, c.window_title, 816, 848, 60);
        bool closed = false;
        for (int attempt = 0; found && attempt < 10 && !closed; attempt++) {
            test_request_close(child.pid, c.window_title);
            closed = test_wait(child, 3, &run);
        }
        if (!closed)
            run = test_finish(child, 0);
        EXPECT_TRUE(found) << "no window titled \"" << c.window_title << "\"";
        EXPECT_TRUE(closed) << "the close button ends the program";
    } else {
        // A program that touched the silent server would hang until killed.
        run = test_run_editor(c.args, dir, home, 20, env);
    }
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.output;
    EXPECT_EQ(run.output, replace_all(replace_all(c.output, "{dir}", dir), "{display}", display_name));
    if (c.display == Display::Silent) {
        EXPECT_FALSE(test_silent_x_server_was_contacted(&silent)) << "the program connected to the X server";
    }

    switch (c.preview) {
    case Preview::Reference:
        EXPECT_TRUE(test_read_file(dir + "/face.qva") == reference)
            << "face.qva differs from the preview written before previews ran without a display";
        break;
    case Preview::Absent:
        EXPECT_FALSE(al_filename_exists((dir + "/face.qva").c_str()));
        EXPECT_FALSE(al_filename_exists((dir + "/missing.qva").c_str()));
        break;
    case Preview::Blocked: {
        struct stat st;
        ASSERT_EQ(stat((dir + "/face.qva").c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        break;
    }
    case Preview::None:
        break;
    }
    // Nothing but what the case made is left in the folder (no temporary
    // preview files).
    ALLEGRO_FS_ENTRY *folder = al_create_fs_entry(dir.c_str());
    ASSERT_TRUE(folder && al_open_directory(folder));
    while (ALLEGRO_FS_ENTRY *entry = al_read_directory(folder)) {
        const std::string name = al_get_fs_entry_name(entry);
        const std::string base = name.substr(name.rfind('/') + 1);
        EXPECT_TRUE(base == "face.png" || base == "face.qva") << "left behind: " << base;
        al_destroy_fs_entry(entry);
    }
    al_close_directory(folder);
    al_destroy_fs_entry(folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(command_cases),
                         [](const testing::TestParamInfo<CommandCase> &info) { return std::string(info.param.name); });

}  // namespace
