// The scan on what only Linux has: FIFOs, and names that are bytes rather
// than text.

#include "scan_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace tws::test {
namespace {

using Groups = std::vector<std::vector<std::string>>;

TEST(Scan, FifoNeitherHangsNorTakesPart) {
    const TempTree tree("a = 9000*z\nb = 9000*z\n");
    ASSERT_EQ(::mkfifo(tree.path("pipe").c_str(), 0644), 0);
    NullEventSink events;
    const ScanResult result = run_scan(request_for({tree.root(), tree.path("pipe")}), events);
    EXPECT_EQ(sorted_groups(tree, result), (Groups{{"a", "b"}}));
    EXPECT_TRUE(result.skipped_items.empty());
}

TEST(Scan, NameThatIsNotUtf8IsSkippedNotGrouped) {
    TempTree tree("good.txt = same content\n");
    tree.write("bad\xff.txt", "same content");
    tree.write("folder\xff/good.txt", "same content");  // a valid name in a folder whose name is not
    for (const auto& type : {"deep", "quick"}) {
        NullEventSink events;
        const ScanResult result = run_scan(request_for({tree.root()}, type), events);
        EXPECT_TRUE(result.groups.empty()) << type;
        auto skipped = skipped_with_reasons(tree, result.skipped_items);
        std::sort(skipped.begin(), skipped.end());
        EXPECT_EQ(skipped, (std::vector<std::string>{"bad\xEF\xBF\xBD.txt: name is not valid UTF-8",
                                                     "folder\xEF\xBF\xBD/good.txt: name is not valid UTF-8"}))
            << type;
    }
}

}  // namespace
}  // namespace tws::test
