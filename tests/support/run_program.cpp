#include "support/run_program.h"

#include <chrono>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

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
    // Everything the child needs is prepared before fork: the test process
    // has other threads, so the child may only make async-signal-safe calls.
    const std::string exe = test_editor_path();
    std::vector<std::string> env_strings;
    for (char **e = environ; *e; e++) {
        std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            entry.rfind("XDG_DATA_HOME=", 0) != 0)
            env_strings.push_back(entry);
    }
    env_strings.push_back("HOME=" + home);
    env_strings.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    env_strings.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    std::vector<char *> envp;
    for (std::string &e : env_strings)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> arg_strings{exe};
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : arg_strings)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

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

TestRun test_finish(TestChild child, double seconds)
{
    TestRun run;
    if (child.pid <= 0)
        return run;
    // Read output as it comes so the child never blocks on a full pipe.
    std::string out;
    char buffer[4096];
    int status = 0;
    bool done = false, eof = false;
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
                    out.append(buffer, static_cast<size_t>(n));
                else
                    eof = true;
            }
        } else {
            usleep(20000);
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
    if (done && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    else if (done && WIFSIGNALED(status))
        run.status = 1000 + WTERMSIG(status);
    return run;
}

TestRun test_run_editor(const std::vector<std::string> &args, const std::string &dir, const std::string &home,
                        double seconds)
{
    return test_finish(test_start_editor(args, dir, home), seconds);
}
