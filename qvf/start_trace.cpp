// Start-up trace (see start_trace.h).
#include "qvf/start_trace.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

enum class Trace { unknown, off, on };
Trace trace = Trace::unknown;
double exec_ms = 0; // on the clock read by now_ms
bool wall_clock = false;

double clock_ms(clockid_t id)
{
    timespec t;
    clock_gettime(id, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double now_ms(void)
{
    return clock_ms(wall_clock ? CLOCK_REALTIME : CLOCK_BOOTTIME);
}

// The process's start time in milliseconds since boot, from /proc.
double process_start_ms(void)
{
    FILE *f = fopen("/proc/self/stat", "r");
    if (!f)
        return 0;
    char buffer[1024];
    size_t n = fread(buffer, 1, sizeof(buffer) - 1, f);
    fclose(f);
    buffer[n] = '\0';
    const char *p = strrchr(buffer, ')'); // the name may hold spaces
    unsigned long long start = 0;
    // Field 22 (starttime) is the 20th after the name.
    if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                     &start) != 1)
        return 0;
    return static_cast<double>(start) * 1e3 / sysconf(_SC_CLK_TCK);
}

} // namespace

void qvf_trace_start(const char *step)
{
    if (trace == Trace::unknown) {
        const char *value = getenv("PLD_START_TRACE");
        trace = value ? Trace::on : Trace::off;
        if (value) {
            const long long ns = atoll(value);
            wall_clock = ns > 1000000000000000000LL / 1000; // a date, not a flag
            exec_ms = wall_clock ? static_cast<double>(ns) / 1e6 : process_start_ms();
        }
    }
    if (trace == Trace::on)
        fprintf(stderr, "start-up: %8.1f ms (processor %6.1f ms, this thread %6.1f ms)  %s\n", now_ms() - exec_ms,
                clock_ms(CLOCK_PROCESS_CPUTIME_ID), clock_ms(CLOCK_THREAD_CPUTIME_ID), step);
}
