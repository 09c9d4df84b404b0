#include "support/run_program.h"

#include "support/exec_args.h"

#include <chrono>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

std::string test_editor_path()
{
    // PLD_EDITOR_EXE in the environment points the tests at another copy of
    // the program, such as an installed one.
    const char *exe = getenv("PLD_EDITOR_EXE");
    return exe && *exe ? exe : PLD_EDITOR_EXE;
}

// The test's environment with the given changes ("NAME=value" sets,
// "NAME" removes).
static std::vector<std::string> changed_environment(const std::vector<std::string> &changes)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; e++)
        env.push_back(*e);
    for (const std::string &change : changes) {
        const std::string name = change.substr(0, change.find('='));
        for (size_t i = 0; i < env.size();) {
            if (env[i].compare(0, name.size() + 1, name + "=") == 0)
                env.erase(env.begin() + static_cast<long>(i));
            else
                i++;
        }
        if (change.find('=') != std::string::npos)
            env.push_back(change);
    }
    return env;
}

static TestChild start_child(const std::string &exe, const std::vector<std::string> &args, const std::string &dir,
                             std::vector<std::string> env_strings)
{
    TestChild child;
    int fds[2];
    if (pipe(fds) != 0)
        return child;
    // Everything the child needs is prepared before fork: the test process
    // has other threads, so the child may only make async-signal-safe calls.
    std::vector<char *> envp = test_c_strings(env_strings);
    std::vector<std::string> arg_strings = test_command_line(exe, args);
    std::vector<char *> argv = test_c_strings(arg_strings);

    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    child.pid = pid;
    child.out_fd = fds[0];
    return child;
}

TestChild test_start_editor(const std::vector<std::string> &args, const std::string &dir, const std::string &home,
                            const std::vector<std::string> &env_changes)
{
    // A temporary-files folder of the test's own too: the undo histories
    // (and the unsaved work in them) that an editor killed at the end of one
    // test leaves are not offered to the editors of other tests.
    mkdir((home + "/tmp").c_str(), 0700);
    std::vector<std::string> changes{"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                     "XDG_DATA_HOME=" + home + "/.local/share", "TMPDIR=" + home + "/tmp"};
    changes.insert(changes.end(), env_changes.begin(), env_changes.end());
    return start_child(test_editor_path(), args, dir, changed_environment(changes));
}

bool test_wait(TestChild &child, double seconds, TestRun *run)
{
    if (child.pid <= 0)
        return false;
    // Read output as it comes so the child never blocks on a full pipe.
    char buffer[4096];
    int status = 0;
    struct rusage usage {};
    bool done = false, eof = child.out_fd < 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        if (!eof) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(child.out_fd, &set);
            timeval tv{0, 50000};
            if (select(child.out_fd + 1, &set, nullptr, nullptr, &tv) > 0) {
                ssize_t n = read(child.out_fd, buffer, sizeof(buffer));
                if (n > 0)
                    child.output.append(buffer, static_cast<size_t>(n));
                else
                    eof = true;
            }
        } else {
            usleep(20000);
        }
        done = wait4(child.pid, &status, WNOHANG, &usage) == child.pid;
    }
    if (!done)
        return false;
    ssize_t n;
    while (child.out_fd >= 0 && (n = read(child.out_fd, buffer, sizeof(buffer))) > 0)
        child.output.append(buffer, static_cast<size_t>(n));
    if (child.out_fd >= 0)
        close(child.out_fd);
    child.out_fd = -1;
    child.pid = -1;
    run->output = child.output;
    run->peak_rss_kib = usage.ru_maxrss;
    if (WIFEXITED(status))
        run->status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run->status = 1000 + WTERMSIG(status);
    return true;
}

TestRun test_finish(TestChild child, double seconds)
{
    TestRun run;
    if (child.pid <= 0 || test_wait(child, seconds, &run))
        return run;
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    if (child.out_fd >= 0)
        close(child.out_fd);
    run.output = child.output;
    return run;
}

TestRun test_run_editor(const std::vector<std::string> &args, const std::string &dir, const std::string &home,
                        double seconds, const std::vector<std::string> &env_changes)
{
    return test_finish(test_start_editor(args, dir, home, env_changes), seconds);
}

