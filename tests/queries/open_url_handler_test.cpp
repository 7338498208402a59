// open_url through the private https handler installed by the test main.

#include "queries/queries.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tws {
namespace {

TEST(OpenUrl, HandsTheExactAddressToTheDefaultHandler) {
    const std::filesystem::path opened = std::filesystem::path(std::getenv("TWINSWEEP_TEST_XDG")) / "opened-url";
    const std::string url = "HTTPS://example.com/a b?x=1&y=$(touch /tmp/twinsweep-never)";
    const Status launched = open_url(url);
    ASSERT_TRUE(launched) << launched.error().message;
    // The handler runs on its own; the command does not wait for it.
    for (int waited = 0; waited < 100 && !std::filesystem::exists(opened); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(opened);
    std::ostringstream received;
    received << in.rdbuf();
    EXPECT_EQ(received.str(), url);
    EXPECT_FALSE(std::filesystem::exists("/tmp/twinsweep-never"));
}

}  // namespace
}  // namespace tws
