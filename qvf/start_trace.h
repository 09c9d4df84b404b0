// A trace of start-up: with PLD_START_TRACE set in the environment, each
// step named here is printed to standard error with the milliseconds since
// the process was started. PLD_START_TRACE may hold the wall-clock time of
// the exec in nanoseconds (`PLD_START_TRACE=$(date +%s%N) prog`), which is
// exact; any other value measures from the start time the kernel keeps,
// which has a resolution of 10 ms.
#pragma once

void qvf_trace_start(const char *step);
