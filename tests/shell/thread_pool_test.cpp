// The pool never makes a task wait for another to finish, and a task that
// throws does not take its thread's later tasks with it.

#include "shell/thread_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Pool threads are detached and may still be finishing a task when a test
// returns: what a task touches is shared with it, never a test's local.
TEST(ThreadPool, RunsTasksAtOnceEvenWhileOthersBlock) {
    shell::ThreadPool pool;
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto first_started = std::make_shared<std::promise<void>>();
    auto started = first_started->get_future();
    pool.spawn([released, first_started] {
        first_started->set_value();
        released.wait();
    });
    started.wait();
    auto second = std::make_shared<std::promise<int>>();
    auto answer = second->get_future();
    pool.spawn([second] { second->set_value(2); });
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    release->set_value();
    EXPECT_EQ(answer.get(), 2);
}

TEST(ThreadPool, ATaskThatThrowsLeavesThePoolWorking) {
    shell::ThreadPool pool;
    for (int i = 0; i < 4; ++i) {
        pool.spawn([] { throw std::runtime_error("task failed"); });
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    pool.spawn([done] { done->set_value(); });
    EXPECT_EQ(finished.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace

namespace {

TEST(ThreadPool, QueuedTasksAllRunWhenMoreArriveThanThreadsMayStart) {
    shell::ThreadPool pool;
    constexpr int count = 200;
    auto finished = std::make_shared<std::atomic<int>>(0);
    auto all_done = std::make_shared<std::promise<void>>();
    auto all_finished = all_done->get_future();
    for (int i = 0; i < count; ++i) {
        pool.spawn([finished, all_done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (finished->fetch_add(1) + 1 == count) {
                all_done->set_value();
            }
        });
    }
    EXPECT_EQ(all_finished.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

}  // namespace
