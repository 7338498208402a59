/*
 * Forks a child that asks to be traced, then resumes it from one system call stop to the next
 * while matching the calls it enters against a sequence. When the last one matches, the callback
 * runs with the child held there; afterwards the loop goes on until the child exits or is killed.
 */
#include "support/traced_child.hpp"

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <stdexcept>

namespace tws::test {

namespace {

// The system call the child is entering, or -1 at any other stop.
long entered_call(pid_t child) {
    __ptrace_syscall_info info{};
    const long size = ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info);
    // Entry and exit of a call stop the child alike; only this query tells them apart.
    if (size <= 0 || info.op != PTRACE_SYSCALL_INFO_ENTRY) return -1;
    return static_cast<long>(info.entry.nr);
}

}  // namespace

TracedEnd run_traced(const std::vector<long>& sequence, const std::function<void(pid_t child)>& at_call,
                     const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Exiting before the stop makes the parent's first waitpid check throw.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
        ::raise(SIGSTOP);  // until the tracer has set its options
        ::_exit(body());
    }
    TracedEnd end;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) throw std::runtime_error("child did not stop");
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    std::size_t next = 0;
    int signal_to_pass = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, signal_to_pass);
        // Cleared so that a signal is delivered only once.
        signal_to_pass = 0;
        if (::waitpid(child, &status, 0) != child) throw std::runtime_error("lost the child");
        if (WIFEXITED(status)) {
            end.exit_status = WEXITSTATUS(status);
            return end;
        }
        if (WIFSIGNALED(status)) {
            end.killed = WTERMSIG(status) == SIGKILL;
            return end;
        }
        // PTRACE_O_TRACESYSGOOD adds 0x80 at system call stops, which separates them from a real
        // SIGTRAP. Other signals are passed on to the child.
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal_to_pass = WSTOPSIG(status);
            continue;
        }
        // Calls in between leave next alone. An empty sequence never runs at_call.
        if (next == sequence.size() || entered_call(child) != sequence[next]) continue;
        if (++next == sequence.size()) {
            end.reached = true;
            at_call(child);
        }
    }
}

}  // namespace tws::test
