// Saving an avatar: every write checked, each file written beside its target
// and renamed into place, and the image format chosen for odd extensions.
#include "editor/avatar.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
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

}  // namespace
