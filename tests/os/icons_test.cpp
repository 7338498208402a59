// Icon lookups drive GTK's icon theme only from a main loop: the one a
// thread runs for the default context when there is one, else a private one.

#include "os/icons.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace tws::os {
namespace {

using test::TempTree;
using namespace std::chrono_literals;

void expect_64_pixel_icon(const std::optional<IconPixels>& icon) {
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->width, 64U);
    EXPECT_EQ(icon->height, 64U);
    EXPECT_EQ(icon->rgba.size(), 64U * 64U * 4U);
}

TEST(FileIcon, WaitsForTheThreadThatRunsTheMainLoop) {
    TempTree tree("notes.txt = hello\n");
    GMainContext* main_context = g_main_context_default();
    std::promise<void> owned;
    std::promise<void> release;
    std::atomic<bool> answered{false};
    std::thread loop([&, release_signal = release.get_future()] {
        const bool acquired = g_main_context_acquire(main_context) == TRUE;
        owned.set_value();
        release_signal.wait();
        // Dispatch until the lookup has run on this thread and answered.
        while (acquired && !answered) {
            g_main_context_iteration(main_context, FALSE);
            std::this_thread::sleep_for(1ms);
        }
        if (acquired) {
            g_main_context_release(main_context);
        }
    });
    owned.get_future().wait();

    auto icon = std::async(std::launch::async, [&] {
        auto answer = file_icon(tree.path("notes.txt"), 64);
        answered = true;
        return answer;
    });
    // Nothing dispatches the default context yet, so the lookup cannot have run.
    EXPECT_EQ(icon.wait_for(300ms), std::future_status::timeout);
    release.set_value();
    ASSERT_EQ(icon.wait_for(20s), std::future_status::ready);
    expect_64_pixel_icon(icon.get());
    loop.join();
}

TEST(FileIcon, WorksWithoutAnyMainLoop) {
    TempTree tree("notes.txt = hello\nfolder/\n");
    EXPECT_FALSE(file_icon(tree.path("missing"), 64).has_value());
    expect_64_pixel_icon(file_icon(tree.path("folder"), 64));
}

}  // namespace
}  // namespace tws::os
