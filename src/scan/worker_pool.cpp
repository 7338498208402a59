/*
 * Shares the items of one job between the calling thread and helper threads that sleep between
 * jobs. run() posts the job under m_mutex and raises m_generation; each helper wakes, claims runs
 * of items until none is left and counts itself off in m_busy, which run() waits for. The fields
 * describe a single job, so run() must not be entered again before it returns.
 */
#include "scan/worker_pool.hpp"

#include "os/processors.hpp"

#include <algorithm>
#include <utility>

namespace tws::scan {

namespace {
// Neighbouring items share a folder, whose handle a thread keeps: a thread
// takes several at a time, fewer as the job nears its end so that all finish
// close together.
constexpr std::size_t longest_run = 256;
constexpr std::size_t largest_pool = 8;
}  // namespace

WorkerPool::WorkerPool(std::size_t threads) : m_size(threads) {
    if (m_size == 0) {
        m_size = std::clamp<std::size_t>(os::usable_processors(), 1, largest_pool);
    }
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_job_posted.notify_all();
    for (auto& thread : m_threads) {
        thread.join();
    }
}

void WorkerPool::run(std::size_t count, const Work& work, const Between& between, std::size_t single_items) {
    if (count == 0) {
        return;
    }
    // m_size and count are both at least 1 here, so this cannot wrap. With one item or a pool of
    // one the caller does everything, and an exception leaves at once.
    const std::size_t helpers = std::min(m_size, count) - 1;
    if (helpers == 0) {
        for (std::size_t item = 0; item < count; ++item) {
            work(0, item);
            if (between) {
                between(item);
            }
        }
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        while (m_threads.size() < m_size - 1) {
            const std::size_t worker = m_threads.size() + 1;
            m_threads.emplace_back([this, worker] { serve(worker); });
        }
        m_work = &work;
        m_count = count;
        m_single_items = single_items;
        m_next = 0;
        m_failure = nullptr;
        // Every helper counts, even one that will find no item left: work belongs to the caller,
        // so run() may not return while a helper could still read m_work.
        m_busy = m_threads.size();
        ++m_generation;
    }
    m_job_posted.notify_all();
    take_items(0, between ? &between : nullptr);
    std::unique_lock lock(m_mutex);
    m_job_done.wait(lock, [this] { return m_busy == 0; });
    m_work = nullptr;
    if (m_failure) {
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    }
}

void WorkerPool::serve(std::size_t worker) {
    std::size_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Comparing generations lets a helper that was not yet waiting when the job was posted
            // still join it, and keeps a spurious wake-up from repeating an old job.
            m_job_posted.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping) {
                return;
            }
            seen = m_generation;
        }
        take_items(worker, nullptr);
        {
            const std::lock_guard lock(m_mutex);
            --m_busy;
        }
        m_job_done.notify_one();
    }
}

// The first item of the next run, and its end; count when none is left.
std::size_t WorkerPool::claim(std::size_t& end) {
    const std::lock_guard lock(m_mutex);
    if (m_failure) {
        m_next = m_count;  // once a failure is known, no thread takes more items
    }
    const std::size_t begin = m_next;
    const std::size_t left = m_count - begin;
    // A run is the remaining items divided by four times the pool size, kept between 1 and
    // longest_run. In a pool of 4, 1600 items left give a run of 100, 10000 give 256 and 10 give
    // 1; with none left the run is empty.
    end = begin < m_single_items ? begin + 1
                                 : begin + std::min(left, std::clamp<std::size_t>(left / (m_size * 4), 1, longest_run));
    m_next = end;
    return begin;
}

void WorkerPool::take_items(std::size_t worker, const Between* between) {
    try {
        for (;;) {
            std::size_t end = 0;
            const std::size_t begin = claim(end);
            if (begin == end) {
                return;
            }
            for (std::size_t item = begin; item < end; ++item) {
                (*m_work)(worker, item);
                if (between != nullptr) {
                    (*between)(item);
                }
            }
        }
    } catch (...) {
        // Just the first failure is kept; runs that other threads have already claimed still go
        // on.
        const std::lock_guard lock(m_mutex);
        if (!m_failure) {
            m_failure = std::current_exception();
        }
    }
}

}  // namespace tws::scan
