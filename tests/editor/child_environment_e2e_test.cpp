// The environment of the programs the built editor starts: xdg-open (run by
// F1 for the manual) and the browser it starts get the environment the user
// started the editor with. LP_NUM_THREADS is the case in point: it sets how
// many threads Mesa's software renderer draws with, in every program that
// inherits it, so the editor must not set or remove it for its children; the
// editor's own renderer follows the user's setting too.
#include "tests/editor/saved_avatar_session.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ChildEnvironmentEndToEnd : public SavedAvatarSession {
protected:
    // The value of `name` in an `env` listing; "(unset)" when it is not there.
    static std::string value_in(const std::string &listing, const std::string &name)
    {
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);)
            if (line.compare(0, name.size() + 1, name + "=") == 0)
                return line.substr(name.size() + 1);
        return "(unset)";
    }

    // How many threads of process `pid` have a name starting with `prefix`.
    static int threads_named(int pid, const std::string &prefix)
    {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        DIR *d = opendir(tasks.c_str());
        if (!d)
            return -1;
        int count = 0;
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream comm(tasks + "/" + e->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            count += name.compare(0, prefix.size(), prefix) == 0;
        }
        closedir(d);
        return count;
    }
};

TEST_F(ChildEnvironmentEndToEnd, XdgOpenGetsTheUsersRenderThreadSetting)
{
    // xdg-open: writes its environment, then the file's final name.
    const std::string bin = home + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    const std::string record = bin + "/xdg-open.env";
    ASSERT_TRUE(test_write_file(bin + "/xdg-open", "#!/bin/sh\nenv > \"$0.env.part\" && mv \"$0.env.part\" \"$0.env\"\n"));
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
    const char *path_now = getenv("PATH");
    const std::string path_var = "PATH=" + bin + ":" + (path_now ? path_now : "/usr/bin:/bin");

    const struct {
        const char *user_setting; // as the editor is started with it: "NAME" unset, "NAME=value" set
        const char *child_sees;
        int renderer_threads;     // llvmpipe's render threads in the editor; -1: as many as it likes
    } cases[] = {
        {"LP_NUM_THREADS", "(unset)", -1},
        {"LP_NUM_THREADS=0", "0", 0},
        {"LP_NUM_THREADS=2", "2", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user_setting);
        unlink(record.c_str());
        ASSERT_NO_FATAL_FAILURE(start("", {path_var, c.user_setting}));
        if (c.renderer_threads >= 0) {
            EXPECT_EQ(threads_named(child.pid, "llvmpipe"), c.renderer_threads) << "the editor's renderer as asked";
        }
        key("F1");
        ASSERT_TRUE(written(record, 0, 30)) << "F1 ran xdg-open";
        const std::string env = test_read_file(record);
        EXPECT_EQ(value_in(env, "LP_NUM_THREADS"), c.child_sees);
        EXPECT_NE(value_in(env, "HOME"), "(unset)") << "the rest of the environment is passed on";
        key("ctrl+q");
        TestRun result;
        ASSERT_TRUE(test_wait(child, 60, &result)) << "Ctrl+Q ends the editor";
        child.pid = -1;
        EXPECT_EQ(result.status, 0);
    }
}

} // namespace
