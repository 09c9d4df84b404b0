// The check for an X server with OpenGL, made in a child process, and the
// work this process does meanwhile.
#include "editor/display_check.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>

namespace {

int meanwhile_calls = 0;
void count_call(void) { meanwhile_calls++; }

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
    meanwhile_calls = 0;
    const bool usable = app_display_available(count_call);
    if (old)
        setenv("DISPLAY", kept.c_str(), 1);
    else
        unsetenv("DISPLAY");
    return usable;
}

TEST(DisplayCheck, WorkMeanwhileRunsOnceWhenAServerIsAsked)
{
    const struct {
        const char *display;
        int calls;
    } cases[] = {
        {nullptr, 0}, // nothing to ask: no child, nothing meanwhile
        {"", 0},
        {":65000", 1}, // asked, and unreachable
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(check_with(c.display)) << (c.display ? c.display : "(unset)");
        EXPECT_EQ(meanwhile_calls, c.calls) << (c.display ? c.display : "(unset)");
    }
    const char *display = getenv("DISPLAY");
    if (!display || !display[0])
        GTEST_SKIP() << "no X server to check against";
    EXPECT_TRUE(check_with(display)) << "the test's own server (run under Xvfb)";
    EXPECT_EQ(meanwhile_calls, 1);
}

} // namespace
