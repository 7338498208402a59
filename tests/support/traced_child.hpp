#pragma once
// A forked child traced by the test (Linux): it is stopped as it enters a
// given sequence of system calls, so the test can act at that very moment,
// between two steps of the code under test, or kill it there.

#include <sys/types.h>

#include <functional>
#include <vector>

namespace tws::test {

struct TracedEnd {
    bool reached = false;  // the child entered the last call of the sequence
    bool killed = false;   // it ended by SIGKILL
    int exit_status = -1;  // its exit status when it exited
};

// Runs body in a forked child (which exits with its answer). Once the child
// has entered the system calls of sequence in that order (others may come
// between), at_call runs here while the child waits at the entry of the
// last one, which it makes when at_call returns (unless at_call killed it).
// body runs in the child: no test assertions in it.
TracedEnd run_traced(const std::vector<long>& sequence, const std::function<void(pid_t child)>& at_call,
                     const std::function<int()>& body);

}  // namespace tws::test
