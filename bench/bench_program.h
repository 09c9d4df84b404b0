// Running a program once for a benchmark: in a given folder, its output to a
// given file descriptor, timed on the wall clock from fork to exit.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

struct BENCH_RUN {
    double ms;            // wall time, fork to exit
    int status;           // exit status, or 1000 + the signal that ended it
    struct rusage usage;  // the program's resources (peak memory in ru_maxrss, KiB)
};

// Runs `argv` with the environment `envp` in `dir`, its standard output and
// error going to `out_fd` (the program exits 126 when that cannot be set up).
inline BENCH_RUN bench_run_program(const std::string &dir, char *const argv[], char *const envp[], int out_fd)
{
    fflush(stdout);
    BENCH_RUN run{};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0 || out_fd < 0 || dup2(out_fd, 1) < 0 || dup2(out_fd, 2) < 0)
            _exit(126);
        execve(argv[0], argv, envp);
        _exit(127);
    }
    int status = 0;
    wait4(pid, &status, 0, &run.usage);
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return run;
}
