// X servers for tests of programs that must, or must not, talk to one: a
// silent one, an unused display name, and a private Xvfb.
#pragma once

#include <string>
#include <vector>

// A display whose "server" accepts connections and never answers: a program
// that connects to it waits for ever, and the test can tell afterwards
// whether anything connected. It listens on the abstract socket an X client
// tries first for ":<n>".
struct TestSilentXServer {
    int fd = -1;
    int number = -1;
    bool contacted = false;
};

// Starts listening on a display number no server uses; false when none was
// free.
bool test_start_silent_x_server(TestSilentXServer *server);
// ":<n>", for DISPLAY.
std::string test_x_display_name(const TestSilentXServer &server);
// True when a client has connected since the start (even one that has gone).
bool test_silent_x_server_was_contacted(TestSilentXServer *server);
void test_stop_silent_x_server(TestSilentXServer *server);

// The first display number from `from` on that no X server uses (no lock
// file, no socket file, nobody on the abstract socket); -1 when none is.
int test_free_x_display_number(int from);

// A display name (":<n>") at which no X server listens, so connecting to it
// fails at once; empty when none was found.
std::string test_unused_x_display(void);

// A private Xvfb server started with the extra arguments (for instance
// "-extension", "GLX" to leave out OpenGL); display empty when it did not
// start.
struct TestXvfb {
    int pid = -1;
    std::string display;
};
TestXvfb test_start_xvfb(const std::vector<std::string> &extra_args);
void test_stop_xvfb(TestXvfb *server);
