// Saving an avatar: every write checked, each file written beside its target
// and renamed into place, and the image format chosen for odd extensions.
#include "editor/picture/avatar.h"
#include "editor/picture/file_replace.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

namespace {

class AvatarSave : public testing::Test {
protected:
    std::string dir;
    PELLO_AVATAR *avatar = nullptr;

    void SetUp() override
    {
        dir = test_make_temp_dir("avatar-save");
        ASSERT_FALSE(dir.empty());
        avatar = pello_create_blank_avatar();
        ASSERT_NE(avatar, nullptr);
        strcpy(avatar->name, "New");
    }
    void TearDown() override { pello_destroy_avatar(avatar); }

    std::string file(const std::string &name) const { return dir + "/" + name; }

    std::set<std::string> entries() const { return test_dir_entries(dir); }
};

TEST_F(AvatarSave, AFileThatCannotBeWrittenFailsTheSaveAndKeepsThePreviousAvatar)
{
    for (const char *blocked : {"x.png", "x.ini"}) {
        SCOPED_TRACE(blocked);
        dir = test_make_temp_dir("avatar-save");
        ASSERT_TRUE(test_write_file(file("x.png"), "previous image"));
        ASSERT_TRUE(test_write_file(file("x.ini"), "previous tags"));
        ASSERT_EQ(unlink(file(blocked).c_str()), 0);
        ASSERT_EQ(mkdir(file(blocked).c_str(), 0700), 0);

        EXPECT_FALSE(pello_save_avatar(avatar, file("x.png").c_str()));
        EXPECT_EQ(entries(), (std::set<std::string>{"x.png", "x.ini"})) << "no temporary file stays behind";
        if (strcmp(blocked, "x.png") != 0) {
            EXPECT_EQ(test_read_file(file("x.png")), "previous image");
        }
        if (strcmp(blocked, "x.ini") != 0) {
            EXPECT_EQ(test_read_file(file("x.ini")), "previous tags");
        }
    }
}

TEST_F(AvatarSave, MissingDirectoryFailsTheSave)
{
    EXPECT_FALSE(pello_save_avatar(avatar, file("no/such/x.png").c_str()));
    EXPECT_TRUE(entries().empty());
}

TEST_F(AvatarSave, ImageFormatFollowsTheExtensionWithPdaAndNoExtensionAsPng)
{
    struct {
        const char *name;
        const char *tags;
        const char *magic;
    } cases[] = {
        {"a.png", "a.ini", "\x89PNG"},
        {"b.pda", "b.ini", "\x89PNG"},
        {"c.PDA", "c.ini", "\x89PNG"},
        {"d", "d.ini", "\x89PNG"},
        {"e.bmp", "e.ini", "BM"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(pello_save_avatar(avatar, file(c.name).c_str())) << c.name;
        EXPECT_EQ(test_read_file(file(c.name)).substr(0, strlen(c.magic)), c.magic) << c.name;
        EXPECT_NE(test_read_file(file(c.tags)).find("name=New"), std::string::npos) << c.tags;
    }
    EXPECT_EQ(entries().size(), 10u) << "no temporary file stays behind";
}

TEST_F(AvatarSave, AReplacedFileKeepsItsPermissions)
{
    ASSERT_TRUE(test_write_file(file("p.png"), "old"));
    ASSERT_EQ(chmod(file("p.png").c_str(), 0640), 0);
    ASSERT_TRUE(pello_save_avatar(avatar, file("p.png").c_str()));
    struct stat st;
    ASSERT_EQ(stat(file("p.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    const mode_t mask = umask(022);
    ASSERT_TRUE(pello_save_avatar(avatar, file("q.png").c_str()));
    umask(mask);
    ASSERT_EQ(stat(file("q.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "a new file gets the usual permissions";
}

// The picture saved at `name`: its pixel (0, 0) of face 0, or -1 when it
// does not load.
int first_red(const std::string &name)
{
    ALLEGRO_BITMAP *image = al_load_bitmap(name.c_str());
    if (!image)
        return -1;
    const int red = test_pixel(image, 0, 0).r;
    al_destroy_bitmap(image);
    return red;
}

void paint_first_pixel(PELLO_AVATAR *avatar, int red)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(pello_avatar_face_bitmap(avatar, 0));
    al_put_pixel(0, 0, al_map_rgba(red, 0, 0, 255));
    al_restore_state(&state);
}

// A symbolic link is written through: the file it names (through a chain of
// links, relative or absolute) gets the picture in its own folder, the link
// stays a link, and no temporary file stays in either folder.
TEST_F(AvatarSave, ASymbolicLinkIsWrittenThroughAndStays)
{
    const std::string elsewhere = test_make_temp_dir("avatar-save-target");
    ASSERT_TRUE(test_write_file(elsewhere + "/real.png", "previous image"));
    ASSERT_EQ(symlink((elsewhere + "/real.png").c_str(), file("middle.png").c_str()), 0);
    ASSERT_EQ(symlink("middle.png", file("face.png").c_str()), 0);

    paint_first_pixel(avatar, 200);
    ASSERT_TRUE(pello_save_avatar_with_preview(avatar, file("face.png").c_str()));
    struct stat st;
    ASSERT_EQ(lstat(file("face.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    ASSERT_EQ(lstat(file("middle.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link it names stays";
    EXPECT_EQ(first_red(elsewhere + "/real.png"), 200) << "the file the links name has the picture";
    EXPECT_EQ(test_dir_entries(elsewhere), (std::set<std::string>{"real.png"}));
    EXPECT_EQ(entries(), (std::set<std::string>{"face.png", "middle.png", "face.ini", "face.qva"}));

    // A link naming a file not there yet makes it.
    ASSERT_EQ(symlink("new.png", file("dangling.png").c_str()), 0);
    ASSERT_TRUE(pello_save_avatar(avatar, file("dangling.png").c_str()));
    EXPECT_EQ(first_red(file("new.png")), 200);
    ASSERT_EQ(lstat(file("dangling.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // A loop of links is refused.
    ASSERT_EQ(symlink("loop-b.png", file("loop-a.png").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.png", file("loop-b.png").c_str()), 0);
    EXPECT_FALSE(pello_save_avatar(avatar, file("loop-a.png").c_str()));
}

// Names up to the system's limit of 255 bytes save: the temporary name
// beside them is cut to fit, at a whole UTF-8 character.
TEST_F(AvatarSave, NamesOfUpTo255BytesSave)
{
    for (size_t length = 244; length <= 255; length++) {
        for (const char *fill : {"a", "\xc3\xa9"}) {
            SCOPED_TRACE(std::to_string(length) + " bytes of " + fill);
            std::string base;
            while (base.size() + strlen(fill) <= length - 4)
                base += fill;
            base += std::string(length - 4 - base.size(), 'b');
            const std::string name = base + ".png";
            ASSERT_EQ(name.size(), length);
            dir = test_make_temp_dir("avatar-save-long");
            paint_first_pixel(avatar, static_cast<int>(length - 200));
            ASSERT_TRUE(pello_save_avatar_with_preview(avatar, file(name).c_str()));
            EXPECT_EQ(first_red(file(name)), static_cast<int>(length - 200));
            EXPECT_EQ(entries(), (std::set<std::string>{name, base + ".ini", base + ".qva"}));
            const std::string prefix = pello_replace_temp_prefix(file(name));
            const std::string temp_name = prefix.substr(dir.size() + 1) + "XXXXXX";
            EXPECT_LE(temp_name.size(), 255u);
            // No UTF-8 character is cut in two: the last byte kept is not a
            // lead byte whose continuation was dropped.
            const std::string kept = temp_name.substr(1, temp_name.size() - 1 - 11);
            EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
            if (!kept.empty() && kept.size() < name.size()) {
                EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80) << "cut at a whole character";
            }
        }
    }
}

// A file its user may not write is refused even where the folder could be
// written (which would let the rename replace it), and stays as it was. As
// root every file may be written, so the save runs in a child that became
// the user nobody, in a folder of nobody's (the test home may lie where
// nobody cannot go).
TEST_F(AvatarSave, AReadOnlyFileIsRefused)
{
    const uid_t nobody = 65534;
    const TestUserDir nobodys("avatar-save-ro", nobody, nobody);
    ASSERT_FALSE(nobodys.path().empty()) << "a folder under /tmp for nobody";
    dir = nobodys.path();
    ASSERT_TRUE(test_write_file(file("ro.png"), "previous image"));
    ASSERT_TRUE(test_write_file(file("ok.png"), "previous image"));
    ASSERT_EQ(chown(file("ro.png").c_str(), nobody, nobody), 0);
    ASSERT_EQ(chown(file("ok.png").c_str(), nobody, nobody), 0);
    ASSERT_EQ(chmod(file("ro.png").c_str(), 0444), 0);
    ASSERT_EQ(chmod(file("ok.png").c_str(), 0644), 0);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int code = 0;
        if (setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(10);
        if (pello_save_avatar(avatar, file("ro.png").c_str()))
            code |= 1;
        if (!pello_save_avatar(avatar, file("ok.png").c_str()))
            code |= 2;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the read-only file is refused";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "a file the user may write is saved";
    EXPECT_NE(WEXITSTATUS(status), 10) << "the child became nobody";
    EXPECT_EQ(test_read_file(file("ro.png")), "previous image");
    EXPECT_NE(test_read_file(file("ok.png")), "previous image");
    struct stat st;
    ASSERT_EQ(stat(file("ro.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(entries(), (std::set<std::string>{"ro.png", "ok.png", "ok.ini"})) << "no temporary file stays";
}

// A successful save removes the temporary files that saves of the same three
// files left when they were killed, and nothing else.
TEST_F(AvatarSave, ASaveRemovesTheLeftoversOfItsOwnKilledSaves)
{
    const std::set<std::string> leftovers = {".av.png.pld-Ab3xYz", ".av.ini.pld-000000", ".av.qva.pld-zzzzzz"};
    const std::set<std::string> others = {
        ".av.png.Ab3xYz",      // another program's temporary file
        ".av.png.pld-Ab3xY",   // one character short
        ".av.png.pld-Ab3xYz1", // one too many
        ".av.png.pld-Ab3x.z",  // not of mkstemp's characters
        ".bv.png.pld-Ab3xYz",  // another avatar's
        "av.png.pld-Ab3xYz",   // not hidden
        ".av.pcx.pld-Ab3xYz",  // another file of the same name
    };
    for (const std::string &name : leftovers)
        ASSERT_TRUE(test_write_file(file(name), "left over"));
    for (const std::string &name : others)
        ASSERT_TRUE(test_write_file(file(name), "someone else's"));
    ASSERT_EQ(mkdir(file(".av.png.pld-dirdir").c_str(), 0700), 0);

    ASSERT_TRUE(pello_save_avatar_with_preview(avatar, file("av.png").c_str()));
    std::set<std::string> expected = others;
    expected.insert({"av.png", "av.ini", "av.qva", ".av.png.pld-dirdir"});
    EXPECT_EQ(entries(), expected);
}

}  // namespace
