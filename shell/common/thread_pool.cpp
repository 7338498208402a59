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
    int threads = 0;
    bool stopping = false;
};

namespace {
// Enough that a few long scans and file actions never hold up the short
// tasks, while a burst of small ones (an icon per listed file) cannot start
// hundreds of threads.
constexpr int max_threads = 32;

void work(const std::shared_ptr<ThreadPool::Shared>& shared);
}  // namespace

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
        // Each idle thread takes one queued task; start another thread only
        // when the queue outnumbers them.
        const auto waiting = static_cast<int>(m_shared->tasks.size());
        if (m_shared->idle < waiting && m_shared->threads < max_threads) {
            ++m_shared->threads;
            start_thread = true;
        }
        m_shared->ready.notify_one();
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
            --shared->threads;
            return;
        }
        ++shared->idle;
        shared->ready.wait(lock, [&] { return !shared->tasks.empty() || shared->stopping; });
        --shared->idle;
    }
}
}  // namespace

}  // namespace shell
