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

// What the handler received, once it has run ("" when it never did).
std::string address_received_by_handler() {
    const std::filesystem::path opened = std::filesystem::path(std::getenv("TWINSWEEP_TEST_XDG")) / "opened-url";
    // The handler runs on its own; the command does not wait for it.
    for (int waited = 0; waited < 100 && !std::filesystem::exists(opened); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(opened);
    std::ostringstream received;
    received << in.rdbuf();
    std::filesystem::remove(opened);
    return received.str();
}

TEST(OpenUrl, HandsTheExactAddressToTheDefaultHandler) {
    const std::string url = "HTTPS://example.com/a b?x=1&y=$(touch /tmp/twinsweep-never)";
    const Status launched = open_url(url);
    ASSERT_TRUE(launched) << launched.error().message;
    EXPECT_EQ(address_received_by_handler(), url);
    EXPECT_FALSE(std::filesystem::exists("/tmp/twinsweep-never"));
}

TEST(OpenUrl, OpensMailAddressesWhoseFieldsOnlyMentionAttachments) {
    for (const std::string url : {"mailto:a@example.com?subject=attachments&body=see%20attach=below",
                                  "mailto:attach@example.com?x-attach=1&attachments=2"}) {
        const Status launched = open_url(url);
        ASSERT_TRUE(launched) << url << ": " << launched.error().message;
        EXPECT_EQ(address_received_by_handler(), url);
    }
}

}  // namespace
}  // namespace tws
