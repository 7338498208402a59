#include "shell/thread_pool.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace shell {

struct ThreadPool::Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> tasks;
    int idle = 0;
    bool stopping = false;
};

namespace {
void work(const std::shared_ptr<ThreadPool::Shared>& shared);
}

ThreadPool::ThreadPool() : m_shared(std::make_shared<Shared>()) {}

ThreadPool::~ThreadPool() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->stopping = true;
    m_shared->ready.notify_all();
}

void ThreadPool::spawn(std::function<void()> task) {
    bool start_thread = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->tasks.push_back(std::move(task));
        if (m_shared->idle > 0) {
            --m_shared->idle;
            m_shared->ready.notify_one();
        } else {
            start_thread = true;
        }
    }
    if (start_thread) {
        std::thread([shared = m_shared] { work(shared); }).detach();
    }
}

namespace {
void work(const std::shared_ptr<ThreadPool::Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        if (!shared->tasks.empty()) {
            std::function<void()> task = std::move(shared->tasks.front());
            shared->tasks.pop_front();
            lock.unlock();
            try {
                task();
            } catch (...) {  // NOLINT(bugprone-empty-catch): a task's own failure ends only that task
            }
            lock.lock();
            continue;
        }
        if (shared->stopping) {
            return;
        }
        ++shared->idle;
        shared->ready.wait(lock, [&] { return !shared->tasks.empty() || shared->stopping; });
        // spawn() already took this thread off the idle count when it woke us.
        if (shared->stopping && shared->tasks.empty()) {
            --shared->idle;
            return;
        }
    }
}
}  // namespace

}  // namespace shell
