// Running the built editor from a test.
#pragma once

#include <string>
#include <vector>

struct TestRun {
    int status = -1;      // exit status; 1000 + the signal that ended it; -1 when it did not end
    std::string output;   // standard output
    long peak_rss_kib = -1; // the most memory it held at once (KiB); -1 when it did not end
};

// Path of the editor the tests run: $PLD_EDITOR_EXE, else the built one.
std::string test_editor_path();

// A child process running the editor in `dir` with `args`, its per-user
// directories and its temporary-files folder (TMPDIR) under `home`;
// standard output is collected. Each entry of
// `env_changes` is "NAME=value" to set a variable or "NAME" to remove it.
struct TestChild {
    int pid = -1;
    int out_fd = -1;
    std::string output; // collected so far
};
TestChild test_start_editor(const std::vector<std::string> &args, const std::string &dir, const std::string &home,
                            const std::vector<std::string> &env_changes = {});

// Waits at most `seconds` for the child to end; true when it did, with its
// result in `run`. A child still running is left running.
bool test_wait(TestChild &child, double seconds, TestRun *run);

// Waits at most `seconds` for the child to end (then kills it).
TestRun test_finish(TestChild child, double seconds);

// Starts the editor and waits for it to end.
TestRun test_run_editor(const std::vector<std::string> &args, const std::string &dir, const std::string &home,
                        double seconds = 30, const std::vector<std::string> &env_changes = {});

