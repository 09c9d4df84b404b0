// Running the built editor from a test.
#pragma once

#include <string>
#include <vector>

struct TestRun {
    int status = -1;      // exit status; 1000 + the signal that ended it; -1 when it did not end
    std::string output;   // standard output
};

// Path of the built editor (set by the test environment).
std::string test_editor_path();

// A child process running the editor in `dir` with `args`, its per-user
// directories under `home`; standard output is collected.
struct TestChild {
    int pid = -1;
    int out_fd = -1;
};
TestChild test_start_editor(const std::vector<std::string> &args, const std::string &dir, const std::string &home);

// Waits at most `seconds` for the child to end (then kills it).
TestRun test_finish(TestChild child, double seconds);

// Starts the editor and waits for it to end.
TestRun test_run_editor(const std::vector<std::string> &args, const std::string &dir, const std::string &home,
                        double seconds = 30);
