// The pool never makes a task wait for another to finish, and a task that
// throws does not take its thread's later tasks with it.

#include "shell/thread_pool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

TEST(ThreadPool, RunsTasksAtOnceEvenWhileOthersBlock) {
    shell::ThreadPool pool;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> first_started;
    pool.spawn([&] {
        first_started.set_value();
        released.wait();
    });
    first_started.get_future().wait();
    std::promise<int> second;
    pool.spawn([&] { second.set_value(2); });
    auto answer = second.get_future();
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    release.set_value();
    EXPECT_EQ(answer.get(), 2);
}

TEST(ThreadPool, ATaskThatThrowsLeavesThePoolWorking) {
    shell::ThreadPool pool;
    for (int i = 0; i < 4; ++i) {
        pool.spawn([] { throw std::runtime_error("task failed"); });
    }
    std::promise<void> done;
    pool.spawn([&] { done.set_value(); });
    EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace

namespace {

TEST(ThreadPool, QueuedTasksAllRunWhenMoreArriveThanThreadsMayStart) {
    shell::ThreadPool pool;
    constexpr int count = 200;
    std::atomic<int> finished{0};
    std::promise<void> all_done;
    for (int i = 0; i < count; ++i) {
        pool.spawn([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (finished.fetch_add(1) + 1 == count) {
                all_done.set_value();
            }
        });
    }
    EXPECT_EQ(all_done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

}  // namespace
