/*
 * Forks one child per requested core, or per online core when count is zero or less, and records
 * each pid. Each child asks the kernel for SIGKILL when its parent dies, then spins forever.
 * Stopping kills and then reaps every recorded child.
 */
#include "support/busy_cores.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

void test_start_busy_cores(TestBusyCores *busy, int count)
{
    if (count <= 0) {
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        count = cores > 0 ? static_cast<int>(cores) : 1;
    }
    for (int i = 0; i < count; i++) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        // A failed fork returns -1 and is not recorded, so fewer children than asked for may run.
        if (pid > 0)
            busy->pids.push_back(pid);
    }
}

void test_stop_busy_cores(TestBusyCores *busy)
{
    for (int pid : busy->pids)
        kill(pid, SIGKILL);
    for (int pid : busy->pids)
        waitpid(pid, nullptr, 0);
    busy->pids.clear();
}
