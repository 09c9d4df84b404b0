// Keeping the machine's cores busy while a test runs, as a build beside it
// would: tests of timing-sensitive start-up run under that load.
#pragma once

#include <vector>

struct TestBusyCores {
    std::vector<int> pids;
};

// Starts `count` child processes that only spin (0: one per core the
// machine has). They end with the test program even if it dies.
void test_start_busy_cores(TestBusyCores *busy, int count = 0);
// Stops them and waits for them.
void test_stop_busy_cores(TestBusyCores *busy);
