#include "os/file_reader.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace tws::test {
namespace {

std::string read_all(os::FileReader& reader) {
    std::string content;
    std::array<std::byte, 7> buffer{};  // small, so that a file takes several reads
    for (;;) {
        const auto count = reader.read(buffer);
        EXPECT_TRUE(count.has_value());
        if (!count || *count == 0) return content;
        content.append(reinterpret_cast<const char*>(buffer.data()), *count);
    }
}

// Files of one name in several folders, opened in turns: each open must
// reach the file of its own folder, not the one of the folder before.
TEST(SiblingReaderOpener, EachPathReachesItsOwnFile) {
    TempTree tree;
    tree.write("a/x", "a's x, a little longer");
    tree.write("a/y", "a's y");
    tree.write("b/x", "b's x");
    tree.write("b/c/x", "c's x");
    os::SiblingReaderOpener opener;
    for (const char* name : {"a/x", "a/y", "b/x", "a/x", "b/c/x", "b/x", "b/x"}) {
        auto reader = opener.open_regular(tree.path(name));
        ASSERT_TRUE(reader.has_value()) << name;
        EXPECT_EQ(read_all(*reader), tree.read(name)) << name;
    }
}

std::size_t open_descriptors() {
    const std::filesystem::directory_iterator listing("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(listing), end(listing)));
}

// More folders than the opener keeps handles for, met in turns and again
// after others pushed them out: each open still reaches the file of its own
// folder, the opener never holds more than its few handles, and it closes
// them all when it goes.
TEST(SiblingReaderOpener, ManyFoldersInTurnsEachReachTheirOwnFileOnFewHandles) {
    constexpr std::size_t folders = os::FolderHandleCache::capacity + 4;
    TempTree tree;
    for (std::size_t k = 0; k < folders; ++k) {
        tree.write("f" + std::to_string(k) + "/x", "x of folder " + std::to_string(k));
    }
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < folders; ++k) {
        order.insert(order.end(), {k, 0, k, folders - 1 - k});
    }
    const std::size_t before = open_descriptors();
    std::size_t most = before;
    {
        os::SiblingReaderOpener opener;
        for (const std::size_t k : order) {
            const std::string name = "f" + std::to_string(k) + "/x";
            auto reader = opener.open_regular(tree.path(name));
            ASSERT_TRUE(reader.has_value()) << name;
            EXPECT_EQ(read_all(*reader), tree.read(name)) << name;
            most = std::max(most, open_descriptors());
        }
    }
    // The folders' handles, the file being read and the listing of /proc/self/fd.
    EXPECT_LE(most, before + os::FolderHandleCache::capacity + 2);
    EXPECT_EQ(open_descriptors(), before);
}

TEST(SiblingReaderOpener, RefusesWhatIsNotARegularFileAndFollowsNoLink) {
    TempTree tree;
    tree.write("d/file", "content");
    tree.symlink("d/link", "file");
    tree.make_dir("d/folder");
    ASSERT_EQ(::mkfifo(tree.path("d/pipe").c_str(), 0644), 0);  // a FIFO would block a read
    struct Case {
        const char* name;
        int error;
    };
    os::SiblingReaderOpener opener;
    for (const Case& c : std::vector<Case>{{"d/link", ELOOP},
                                           {"d/folder", EISDIR},
                                           {"d/pipe", EINVAL},
                                           {"d/missing", ENOENT},
                                           {"gone/file", ENOENT}}) {
        const auto refused = opener.open_regular(tree.path(c.name));
        ASSERT_FALSE(refused.has_value()) << c.name;
        EXPECT_EQ(refused.error().code, c.error) << c.name;
        EXPECT_EQ(refused.error().path, tree.path(c.name)) << c.name;
        // A failure leaves the opener usable for the folder's other files.
        auto reader = opener.open_regular(tree.path("d/file"));
        ASSERT_TRUE(reader.has_value()) << c.name;
        EXPECT_EQ(read_all(*reader), "content");
    }
}

}  // namespace
}  // namespace tws::test
