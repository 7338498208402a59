#pragma once
// Threads that share out the items of one job at a time: the files of a scan
// are opened, examined and read independently, and a file system answers
// several callers at once. The calling thread takes part, so a pool of one
// runs everything on the caller.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tws::scan {

class WorkerPool {
public:
    // threads counts the caller; 0 means one for each processor the process
    // may run on.
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    [[nodiscard]] std::size_t size() const { return m_size; }

    // Calls work(worker, item) once for every item below count, worker being
    // the number (below size()) of the thread that runs it; the caller is
    // worker 0 and calls between(item) after each item it finishes. Items are
    // taken in rising order, in runs of neighbours. Returns when every item
    // is done. An exception thrown by work is thrown again here, once every
    // thread has stopped; the items no thread had taken by then are skipped.
    // The first single_items items are taken one at a time: long items, which
    // in a run would keep one thread busy while the others wait at the end.
    using Work = std::function<void(std::size_t worker, std::size_t item)>;
    using Between = std::function<void(std::size_t item)>;
    void run(std::size_t count, const Work& work, const Between& between = {}, std::size_t single_items = 0);

private:
    void serve(std::size_t worker);
    void take_items(std::size_t worker, const Between* between);
    std::size_t claim(std::size_t& end);

    std::size_t m_size;
    std::vector<std::thread> m_threads;  // started on the first job that can use them
    std::mutex m_mutex;
    std::condition_variable m_job_posted;
    std::condition_variable m_job_done;
    std::size_t m_generation = 0;
    bool m_stopping = false;
    std::size_t m_busy = 0;  // threads not yet done with the job at hand
    const Work* m_work = nullptr;
    std::size_t m_count = 0;
    std::size_t m_single_items = 0;
    std::size_t m_next = 0;  // the first item not yet taken; under m_mutex
    std::exception_ptr m_failure;
};

}  // namespace tws::scan
