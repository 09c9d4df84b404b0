// Checking avatar files: each finding from a small fixture, and the whole
// --check and --make_preview commands of the built program with several
// files, their output and exit statuses.
#include "editor/picture/avatar_check.h"
#include "editor/picture/preview.h"

#include "core/palette_loaders.h"
#include "support/run_program.h"
#include "tests/editor/avatar_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// The process environment, which run_program copies without its DISPLAY entry.
extern char **environ;

namespace {

// One report from pello_check_avatar: PELLO_CHECK_ERROR or PELLO_CHECK_WARNING, plus its text.
struct Finding {
    int severity;
    std::string message;
};

// The callback for pello_check_avatar. data is the std::vector<Finding> the test passed, and each
// call appends one finding in the order it is reported.
void collect(void *data, int severity, const char *message)
{
    static_cast<std::vector<Finding> *>(data)->push_back({severity, message});
}

// A tag file with the name, author and comment all set, so none of them draws a warning.
const char *const good_tags = "[Tags]\nname=Bob\nauthor=Ann\ncomment=A face\n";

// A sound avatar "face.png" in `dir`: the test image, its tags and its
// preview.
bool write_sound_avatar(const std::string &dir, const std::string &name = "face")
{
    // 256 × 58 holds four faces of 64 × 58. The preview is made last, from the finished image, so
    // it matches that image.
    return avatar_write_image(dir + "/" + name + ".png", 256, 58) &&
           test_write_file(dir + "/" + name + ".ini", good_tags) &&
           app_make_preview((dir + "/" + name + ".png").c_str());
}

struct CheckCase {
    const char *name;
    std::function<bool(const std::string &dir)> make;  // makes face.png (or not) in dir
    // Expected findings in order: severity and a part of the message.
    std::vector<Finding> want;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

// Short aliases for the two severities used in the table below.
const int E = PELLO_CHECK_ERROR, W = PELLO_CHECK_WARNING;

// Every fixture writes face.png into a fresh folder. An empty list means pello_check_avatar must
// report nothing at all. Among the cases, 65540 pixels wide is too large and 3 pixels wide cannot
// hold four faces. SeveralWarnings, at 262 × 30 with no tags or preview, gives faces of 65 (4 × 65
// = 260) with 2 columns over, and its four warnings must come in that order.
const CheckCase check_cases[] = {
    {"SoundAvatar", [](const std::string &d) { return write_sound_avatar(d); }, {}},
    {"Missing", [](const std::string &) { return true; }, {{E, "cannot be read: No such file or directory"}}},
    {"Folder", [](const std::string &d) { return mkdir((d + "/face.png").c_str(), 0700) == 0; },
     {{E, "cannot be read: it is a folder"}}},
    {"EmptyFile", [](const std::string &d) { return test_write_file(d + "/face.png", ""); },
     {{E, "not an image: the file is empty"}}},
    {"NotAnImage", [](const std::string &d) { return test_write_file(d + "/face.png", "hello, not a picture"); },
     {{E, "not an image the editor reads"}}},
    {"DamagedImage",
     [](const std::string &d) {
         if (!avatar_write_image(d + "/whole.png", 256, 58))
             return false;
         const std::string bytes = test_read_file(d + "/whole.png");
         // Half of a valid PNG is reported as a damaged image rather than as not an image.
         return test_write_file(d + "/face.png", bytes.substr(0, bytes.size() / 2));
     },
     {{E, "damaged image"}}},
    {"TooLarge", [](const std::string &d) { return test_write_blank_image(d + "/face.png", 65540, 2); },
     {{E, "too large: 65540 x 2 pixels"}}},
    {"NoRoomForFourFaces", [](const std::string &d) { return avatar_write_image(d + "/face.png", 3, 58); },
     {{E, "no room for four faces: the image is 3 pixels wide"}}},
    {"NoTagFile",
     [](const std::string &d) { return write_sound_avatar(d) && remove((d + "/face.ini").c_str()) == 0; },
     {{W, "no tag file (face.ini)"}}},
    {"TagNotUtf8",
     [](const std::string &d) {
         // A Latin-1 byte in the author value is not valid UTF-8 text.
         return write_sound_avatar(d) && test_write_file(d + "/face.ini", "[Tags]\nname=Bob\nauthor=J\xf6rg\n");
     },
     {{W, "the author tag in face.ini is not UTF-8 text"}}},
    {"TagLongerThanItsLimit",
     [](const std::string &d) {
         // 300 bytes exceed the name limit of 255, so the tag is cut.
         return write_sound_avatar(d) &&
                test_write_file(d + "/face.ini", "[Tags]\nname=" + std::string(300, 'n') + "\n");
     },
     {{W, "the name tag in face.ini is 300 bytes long: it is cut to its limit of 255 bytes"}}},
    {"TagAtItsLimit",
     [](const std::string &d) {
         // Exactly 1023 bytes still warns, because the comment fills its limit.
         return write_sound_avatar(d) &&
                test_write_file(d + "/face.ini", "[Tags]\ncomment=" + std::string(1023, 'c') + "\n");
     },
     {{W, "the comment tag in face.ini fills its limit of 1023 bytes"}}},
    {"FacesNotOfTheEditorsSize",
     [](const std::string &d) {
         // 128 pixels wide gives faces of 32 × 40, not the editor's 64 × 58.
         return avatar_write_image(d + "/face.png", 128, 40) && test_write_file(d + "/face.ini", good_tags) &&
                app_make_preview((d + "/face.png").c_str());
     },
     {{W, "the faces are 32 x 40 pixels, not 64 x 58"}}},
    {"ColumnsOfNoFace",
     [](const std::string &d) {
         // 258 = 4 × 64 + 2, so two columns are left over.
         return avatar_write_image(d + "/face.png", 258, 58) && test_write_file(d + "/face.ini", good_tags) &&
                app_make_preview((d + "/face.png").c_str());
     },
     {{W, "the last 2 columns belong to no face"}}},
    {"NoPreview",
     [](const std::string &d) { return write_sound_avatar(d) && remove((d + "/face.qva").c_str()) == 0; },
     {{W, "no preview (face.qva)"}}},
    {"UnreadablePreview",
     [](const std::string &d) { return write_sound_avatar(d) && test_write_file(d + "/face.qva", "OCDAS"); },
     {{W, "the preview face.qva cannot be read"}}},
    {"PreviewOfAnOlderNormalFace",
     [](const std::string &d) {
         // The picture was painted over after its preview was made.
         return write_sound_avatar(d) && avatar_write_png(d + "/face.png", 256, 58, 0, [](int x, int y) {
                    // Only pixel (5, 5) of the first face, the Normal one, changes, and that is
                    // enough to make the preview out of date.
                    return x == 5 && y == 5 ? al_map_rgb(1, 2, 3) : avatar_test_color(x / 64, x % 64, y);
                });
     },
     {{W, "the preview face.qva no longer shows the Normal face"}}},
    {"PreviewStillRightWhenAnotherFaceChanged",
     [](const std::string &d) {
         return write_sound_avatar(d) && avatar_write_png(d + "/face.png", 256, 58, 0, [](int x, int y) {
                    // Column 70 lies in the second face (70 / 64 = 1). The preview still matches,
                    // so nothing is reported.
                    return x == 70 ? al_map_rgb(1, 2, 3) : avatar_test_color(x / 64, x % 64, y);
                });
     },
     {}},
    {"SeveralWarnings",
     [](const std::string &d) { return avatar_write_image(d + "/face.png", 262, 30); },
     {{W, "the faces are 65 x 30"}, {W, "the last 2 columns"}, {W, "no tag file"}, {W, "no preview"}}},
};

class AvatarCheck : public testing::TestWithParam<CheckCase> {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = test_make_temp_dir("check");
        ASSERT_FALSE(dir.empty());
        pello_register_resource_loaders();
    }
};

TEST_P(AvatarCheck, ReportsItsFindings)
{
    const CheckCase &c = GetParam();
    ASSERT_TRUE(c.make(dir)) << "the fixture was made";
    std::vector<Finding> found;
    // The return value counts the error findings; warnings do not add to it.
    const int errors = pello_check_avatar((dir + "/face.png").c_str(), collect, &found);
    std::string all;
    for (const Finding &f : found)
        all += (f.severity == E ? "error: " : "warning: ") + f.message + "\n";
    // all lists every real finding, so a failure shows what was actually reported.
    ASSERT_EQ(found.size(), c.want.size()) << all;
    int want_errors = 0;
    for (size_t i = 0; i < found.size(); i++) {
        EXPECT_EQ(found[i].severity, c.want[i].severity) << all;
        // The expected text only has to appear somewhere in the real message.
        EXPECT_NE(found[i].message.find(c.want[i].message), std::string::npos) << all;
        want_errors += c.want[i].severity == E;
    }
    EXPECT_EQ(errors, want_errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, AvatarCheck, testing::ValuesIn(check_cases),
                         [](const testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

TEST(AvatarCheckText, Utf8IsToldFromOtherBytes)
{
    const struct {
        const char *text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"J\xc3\xb6rg \xe2\x82\xac \xf0\x9f\x98\x80", true},
        {"J\xf6rg", false},           // Latin-1
        {"\xc3", false},              // cut short
        {"\xc0\xaf", false},          // overlong
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\x80", false},              // a lone continuation byte
    };
    for (const auto &c : cases)
        EXPECT_EQ(pello_is_utf8(c.text), c.utf8) << c.text;
}

// ---- The built program ----------------------------------------------------

struct Outcome {
    // Stays -1 when the program could not be started or did not exit normally.
    int status = -1;
    std::string out, err;
};

// Runs the built program in `dir` with `args`, without an X server, and
// collects its standard output and standard error apart.
Outcome run_program(const std::string &dir, const std::vector<std::string> &args)
{
    Outcome result;
    // The output files go in the parent of dir so they never show up among the avatar folder's
    // entries.
    const std::string out_file = dir + "/../" + "stdout.txt", err_file = dir + "/../" + "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string exe = test_editor_path();
    // argv[0] is the program's own path, and the list ends with a null pointer as posix_spawn
    // requires.
    std::vector<char *> argv{const_cast<char *>(exe.c_str())};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> env;
    // Dropping DISPLAY keeps an X server out of reach, so the commands are shown to work without
    // one.
    for (char **e = environ; *e; e++)
        if (strncmp(*e, "DISPLAY=", 8) != 0)
            env.push_back(*e);
    env.push_back(nullptr);
    // The child starts in `dir`: the program names files as given.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    // On failure pid becomes -1, so the wait below is skipped and status stays -1.
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // A child killed by a signal also leaves status at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    // Both files are read back only after the wait.
    result.out = test_read_file(out_file);
    result.err = test_read_file(err_file);
    return result;
}

class CheckCommand : public testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        // The outputs go beside the avatar folder, not into it.
        const std::string parent = test_make_temp_dir("check-command");
        ASSERT_FALSE(parent.empty());
        // dir is a fresh avatars folder inside the temporary one.
        dir = parent + "/avatars";
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        pello_register_resource_loaders();
    }
};

TEST_F(CheckCommand, SoundAvatarsSayNothingAndExitWithZero)
{
    ASSERT_TRUE(write_sound_avatar(dir, "a"));
    ASSERT_TRUE(write_sound_avatar(dir, "b"));
    // Sound avatars give no output at all and exit status 0.
    const Outcome run = run_program(dir, {"--check", "a.png", "b.png"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(CheckCommand, OneBadFileAmongSeveralMakesStatusOne)
{
    ASSERT_TRUE(write_sound_avatar(dir, "a"));
    ASSERT_TRUE(test_write_file(dir + "/bad.png", "junk"));
    ASSERT_TRUE(write_sound_avatar(dir, "c"));
    ASSERT_EQ(remove((dir + "/c.qva").c_str()), 0);
    // Each finding is printed to standard output as one line, prefixed with the file name as
    // given. The status is 1 because bad.png and gone.png have errors; a.png prints nothing.
    const Outcome run = run_program(dir, {"--check", "a.png", "bad.png", "c.png", "./gone.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "bad.png: error: not an image the editor reads (PNG, PCX, BMP, TGA or JPEG), or its header "
                       "is damaged\n"
                       "c.png: warning: no preview (c.qva)\n"
                       "./gone.png: error: cannot be read: No such file or directory\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(CheckCommand, WarningsAloneExitWithZero)
{
    ASSERT_TRUE(avatar_write_image(dir + "/a.png", 256, 58));
    // Warnings alone still exit with 0.
    const Outcome run = run_program(dir, {"--check", "a.png"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "a.png: warning: no tag file (a.ini): the name, author and comment are empty\n"
                       "a.png: warning: no preview (a.qva)\n");
}

TEST_F(CheckCommand, UsageErrorsExitWithTwo)
{
    const std::string usage = "Usage: pld-avatar-editor [<avatar_file>]\n"
                              "       pld-avatar-editor --make_preview <avatar_file>...\n"
                              "       pld-avatar-editor --check <avatar_file>...\n"
                              "       pld-avatar-editor --help\n"
                              "       pld-avatar-editor --version\n";
    // --check with no files prints its own usage line. An unknown option fails even when --help is
    // also given, before or after it, and option names are case-sensitive.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--check"}, "Usage: pld-avatar-editor --check <avatar_file>...\n"},
        {{"--bogus"}, "pld-avatar-editor: unknown option --bogus\n" + usage},
        {{"face.png", "-x", "--help"}, "pld-avatar-editor: unknown option -x\n" + usage},
        {{"--help", "--Check", "a.png"}, "pld-avatar-editor: unknown option --Check\n" + usage},
    };
    for (const auto &c : cases) {
        const Outcome run = run_program(dir, c.args);
        EXPECT_EQ(run.status, 2) << c.args[0];
        EXPECT_EQ(run.out, "") << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
    }
    // Usage errors exit before any file is written to dir.
    EXPECT_TRUE(test_dir_entries(dir).empty()) << "nothing was written";
}

TEST_F(CheckCommand, MakePreviewWritesEachThatLoadsAndNamesTheOthers)
{
    ASSERT_TRUE(avatar_write_image(dir + "/a.png", 256, 58));
    ASSERT_TRUE(test_write_file(dir + "/bad.png", "junk"));
    ASSERT_TRUE(avatar_write_image(dir + "/c.png", 256, 58));
    // Each loadable file gets its .qva preview. Failures go to standard error with the full path
    // in dir, and the status is 1.
    Outcome run = run_program(dir, {"--make_preview", "a.png", "bad.png", "missing.png", "c.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Unable to load avatar " + dir + "/bad.png\nUnable to load avatar " + dir + "/missing.png\n");
    // No preview appears for bad.png or missing.png.
    EXPECT_EQ(test_dir_entries(dir), (std::set<std::string>{"a.png", "a.qva", "bad.png", "c.png", "c.qva"}));

    // The previews are those of the avatars: --check finds them right.
    ASSERT_TRUE(test_write_file(dir + "/a.ini", good_tags));
    ASSERT_TRUE(test_write_file(dir + "/c.ini", good_tags));
    run = run_program(dir, {"--check", "a.png", "c.png"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");

    // Making previews again over existing ones succeeds without output on standard error.
    run = run_program(dir, {"--make_preview", "a.png", "c.png"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

}  // namespace
