// The check for an X server with OpenGL.
#include "editor/start/display_check.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>

namespace {

// Runs the check with DISPLAY set to `display` (unset for null) and puts
// DISPLAY back.
bool check_with(const char *display)
{
    const char *old = getenv("DISPLAY");
    const std::string kept = old ? old : "";
    if (display)
        setenv("DISPLAY", display, 1);
    else
        unsetenv("DISPLAY");
    const bool usable = app_display_available();
    if (old)
        setenv("DISPLAY", kept.c_str(), 1);
    else
        unsetenv("DISPLAY");
    return usable;
}

TEST(DisplayCheck, OnlyAReachableServerWithGlxIsUsable)
{
    const char *const unusable[] = {
        nullptr,  // DISPLAY unset
        "",       // set but empty
        ":65000", // no server there
    };
    for (const char *display : unusable)
        EXPECT_FALSE(check_with(display)) << (display ? display : "(unset)");
    const char *display = getenv("DISPLAY");
    if (!display || !display[0])
        GTEST_SKIP() << "no X server to check against";
    EXPECT_TRUE(check_with(display)) << "the test's own server (run under Xvfb)";
}

} // namespace
