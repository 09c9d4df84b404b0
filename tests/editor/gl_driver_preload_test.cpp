// Mesa's GL libraries loaded by a thread of their own during start-up, and
// left alone when the user chose another vendor or driver directory.
#include "editor/gl_driver_preload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char *const MESA_GLX = "libGLX_mesa.so.0";

bool loaded(const std::string &name)
{
    void *handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Exit statuses of the child below.
enum { CHILD_LOADED = 0, CHILD_NOT_LOADED = 1, CHILD_NOT_STARTED = 2, CHILD_ALREADY_LOADED = 3 };

// In a child (the test program may have loaded GL already): starts the
// preload and waits up to a minute for both libraries to be in the process.
int preload_in_child(const std::string &driver)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (loaded(MESA_GLX) || loaded(driver))
            _exit(CHILD_ALREADY_LOADED);
        if (!app_preload_gl_driver())
            _exit(CHILD_NOT_STARTED);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            if (loaded(MESA_GLX) && loaded(driver))
                _exit(CHILD_LOADED);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        _exit(CHILD_NOT_LOADED);
    }
    int status = -1;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The driver's path beside Mesa's GLX library; empty when Mesa is not there.
std::string mesa_driver_path(void)
{
    void *glx = dlopen(MESA_GLX, RTLD_LAZY | RTLD_NOLOAD);
    const bool was_loaded = glx != nullptr;
    if (!glx)
        glx = dlopen(MESA_GLX, RTLD_LAZY | RTLD_LOCAL);
    if (!glx)
        return "";
    char origin[PATH_MAX];
    std::string path;
    if (dlinfo(glx, RTLD_DI_ORIGIN, origin) == 0)
        path = std::string(origin) + "/dri/swrast_dri.so";
    if (!was_loaded)
        dlclose(glx); // the child below must start without it
    return access(path.c_str(), R_OK) == 0 ? path : "";
}

TEST(GlDriverPreload, LoadsMesasGlxLibraryAndDriver)
{
    const std::string driver = mesa_driver_path();
    if (driver.empty())
        GTEST_SKIP() << "Mesa's GLX library or its driver is not installed";
    unsetenv("__GLX_VENDOR_LIBRARY_NAME");
    unsetenv("LIBGL_DRIVERS_PATH");
    unsetenv("LIBGL_ALWAYS_INDIRECT");
    const int result = preload_in_child(driver);
    if (result == CHILD_ALREADY_LOADED)
        GTEST_SKIP() << "an earlier test in this process loaded the GL driver";
    EXPECT_EQ(result, CHILD_LOADED) << "1: not loaded within a minute, 2: not started";
}

TEST(GlDriverPreload, LeavesAnotherChoiceOfDriverAlone)
{
    const struct {
        const char *name, *value;
    } choices[] = {
        {"__GLX_VENDOR_LIBRARY_NAME", "nvidia"},
        {"LIBGL_DRIVERS_PATH", "/nowhere"},
        {"LIBGL_ALWAYS_INDIRECT", "1"},
    };
    for (const auto &c : choices) {
        setenv(c.name, c.value, 1);
        EXPECT_FALSE(app_preload_gl_driver()) << c.name;
        unsetenv(c.name);
    }
    setenv("__GLX_VENDOR_LIBRARY_NAME", "mesa", 1);
    const std::string driver = mesa_driver_path();
    if (!driver.empty()) {
        const int result = preload_in_child(driver);
        EXPECT_TRUE(result == CHILD_LOADED || result == CHILD_ALREADY_LOADED) << "Mesa named as the vendor: " << result;
    }
    unsetenv("__GLX_VENDOR_LIBRARY_NAME");
}

} // namespace
