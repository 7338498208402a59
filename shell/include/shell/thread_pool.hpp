#pragma once
// The shell's pool for background and blocking work. A task does not wait
// for a free thread: when every thread is busy a new one starts (up to a
// generous limit), so a long scan cannot hold up a file action. Idle threads
// are kept for reuse.
//
// Threads are detached: the process may end while tasks still run, which is
// what the application wants when its last window closes.

#include <functional>
#include <memory>

namespace shell {

class ThreadPool {
public:
    ThreadPool();
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Runs the task on a pool thread. An exception escaping the task is
    // swallowed there; callers that need an answer catch inside the task.
    void spawn(std::function<void()> task);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

}  // namespace shell
