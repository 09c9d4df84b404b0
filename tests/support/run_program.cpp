#include "support/run_program.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

std::string test_editor_path()
{
    return PLD_EDITOR_EXE;
}

TestChild test_start_editor(const std::vector<std::string> &args, const std::string &dir, const std::string &home)
{
    TestChild child;
    int fds[2];
    if (pipe(fds) != 0)
        return child;
    const std::string exe = test_editor_path();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(126);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(exe.c_str()));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    child.pid = pid;
    child.out_fd = fds[0];
    return child;
}

TestRun test_finish(TestChild child, double seconds)
{
    TestRun run;
    if (child.pid <= 0)
        return run;
    // Read output as it comes so the child never blocks on a full pipe.
    std::string out;
    char buffer[4096];
    int status = 0;
    bool done = false;
    bool eof = false;
    for (double waited = 0; waited < seconds && !done; waited += 0.05) {
        if (eof) {
            // The output is closed but the process may take a while to end
            // (a sanitizer build tears down a large address space): wait
            // for real instead of spinning on the closed pipe.
            usleep(50000);
        } else {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(child.out_fd, &set);
            timeval tv{0, 50000};
            if (select(child.out_fd + 1, &set, nullptr, nullptr, &tv) > 0) {
                ssize_t n = read(child.out_fd, buffer, sizeof(buffer));
                if (n > 0)
                    out.append(buffer, static_cast<size_t>(n));
                else
                    eof = true;
            }
        }
        done = waitpid(child.pid, &status, WNOHANG) == child.pid;
    }
    if (!done) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
    }
    ssize_t n;
    while ((n = read(child.out_fd, buffer, sizeof(buffer))) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(child.out_fd);
    run.output = out;
    run.status = done && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TestRun test_run_editor(const std::vector<std::string> &args, const std::string &dir, const std::string &home,
                        double seconds)
{
    return test_finish(test_start_editor(args, dir, home), seconds);
}
