// open_url through the private https handler installed by the test main.

#include "queries/queries.hpp"
#include "support/desktop_handler.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace tws {
namespace {

using test::received_by_handler;

// A shell on the way would split the address at the space or "&" and run the touch, so the file's
// absence shows that none expanded it. The capital scheme must arrive unchanged.
TEST(OpenUrl, HandsTheExactAddressToTheDefaultHandler) {
    const std::string url = "HTTPS://example.com/a b?x=1&y=$(touch /tmp/twinsweep-never)";
    const Status launched = open_url(url);
    ASSERT_TRUE(launched) << launched.error().message;
    EXPECT_EQ(received_by_handler(), url);
    EXPECT_FALSE(std::filesystem::exists("/tmp/twinsweep-never"));
}

// Here "attach" occurs in a value, in the address and inside longer field names, but no field is
// called exactly that.
TEST(OpenUrl, OpensMailAddressesWhoseFieldsOnlyMentionAttachments) {
    for (const std::string url : {"mailto:a@example.com?subject=attachments&body=see%20attach=below",
                                  "mailto:attach@example.com?x-attach=1&attachments=2"}) {
        const Status launched = open_url(url);
        ASSERT_TRUE(launched) << url << ": " << launched.error().message;
        EXPECT_EQ(received_by_handler(), url);
    }
}

}  // namespace
}  // namespace tws
