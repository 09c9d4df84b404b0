// getpid() answered from a cache: the right id in the program, in a forked
// child and in a grandchild, and the one libraries call.
#include "editor/process_id.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t kernel_pid(void)
{
    return static_cast<pid_t>(syscall(SYS_getpid));
}

// The child's exit status: 0 when its getpid() (asked twice, so that the
// second answer comes from the cache) is its own id; in a grandchild too when
// `depth` > 1.
int status_of_child(int depth)
{
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        bool right = getpid() == kernel_pid() && getpid() == kernel_pid() && getpid() != parent;
        if (right && depth > 1)
            right = status_of_child(depth - 1) == 0;
        _exit(right ? 0 : 1);
    }
    int status = -1;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProcessId, IsTheKernelsInTheProgramAndAfterEveryFork)
{
    app_cache_process_id();
    EXPECT_EQ(getpid(), kernel_pid());
    EXPECT_EQ(getpid(), kernel_pid());
    EXPECT_EQ(status_of_child(1), 0);
    EXPECT_EQ(status_of_child(3), 0);
    EXPECT_EQ(getpid(), kernel_pid()) << "the parent's id is unchanged after its children";
}

// A library's call (looked up here as the dynamic linker looks it up for
// the OpenGL libraries) reaches the program's getpid, not glibc's.
TEST(ProcessId, LibrariesReachTheCache)
{
    app_cache_process_id();
    auto *found = reinterpret_cast<pid_t (*)(void)>(dlsym(RTLD_DEFAULT, "getpid"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &getpid) << "the program's getpid is not the one libraries find";
    EXPECT_EQ(found(), kernel_pid());
    EXPECT_EQ(status_of_child(1), 0);
}

} // namespace
