#include "scan/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tws::scan {
namespace {

// Counts itself in for as long as it lives, left by an exception too.
class Counted {
public:
    explicit Counted(std::atomic<int>& count) : m_count(count) { m_count.fetch_add(1); }
    ~Counted() { m_count.fetch_sub(1); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    Counted(Counted&&) = delete;
    Counted& operator=(Counted&&) = delete;

private:
    std::atomic<int>& m_count;
};

// Every item is done once, by a thread of the pool; the caller alone sees
// between(), for its own items, in rising order; a pool runs job after job.
TEST(WorkerPool, EveryItemOnceAndBetweenOnTheCallersItems) {
    for (const std::size_t threads : {1, 2, 5}) {
        WorkerPool pool(threads);
        ASSERT_EQ(pool.size(), threads);
        for (const std::size_t count : {0, 1, 3, 2000}) {
            std::vector<std::atomic<int>> done(count);
            std::vector<std::size_t> ran_by(count, 99);
            std::vector<std::size_t> seen_between;
            pool.run(
                count,
                [&](std::size_t worker, std::size_t item) {
                    done[item].fetch_add(1);
                    ran_by[item] = worker;
                },
                [&](std::size_t item) { seen_between.push_back(item); });
            std::vector<std::size_t> callers_items;
            for (std::size_t item = 0; item < count; ++item) {
                EXPECT_EQ(done[item].load(), 1) << threads << " threads, item " << item;
                EXPECT_LT(ran_by[item], threads);
                if (ran_by[item] == 0) callers_items.push_back(item);
            }
            EXPECT_EQ(seen_between, callers_items) << threads << " threads, " << count << " items";
        }
    }
}

// A failure on any thread, not only the caller's, reaches the caller once
// every thread has stopped, and the pool takes the next job.
TEST(WorkerPool, AFailureOnAnyThreadReachesTheCallerAndThePoolGoesOn) {
    WorkerPool pool(3);
    for (const std::size_t failing : {0, 500, 9999}) {
        // Each item counts itself for as long as it runs, the failing one
        // included, so a pool that returned while another thread was still
        // inside an item leaves the count above zero.
        std::atomic<int> running{0};
        EXPECT_THROW(pool.run(10000,
                              [&](std::size_t, std::size_t item) {
                                  const Counted counted(running);
                                  std::this_thread::yield();
                                  if (item == failing) throw std::runtime_error("item failed");
                              }),
                     std::runtime_error)
            << failing;
        EXPECT_EQ(running.load(), 0) << failing;
        std::atomic<int> done{0};
        pool.run(100, [&](std::size_t, std::size_t) { done.fetch_add(1); });
        EXPECT_EQ(done.load(), 100) << failing;
    }
}

}  // namespace
}  // namespace tws::scan
