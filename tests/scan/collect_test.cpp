#include "scan/collect.hpp"
#include "scan_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tws::test {
namespace {

std::vector<std::string> collected(const TempTree& tree, const std::vector<std::string>& roots,
                                   const std::string& depth = "all", const std::vector<std::string>& extensions = {}) {
    std::vector<std::string> paths;
    for (const auto& root : roots) paths.push_back(!root.empty() && root.front() == '/' ? root : tree.path(root));
    NullEventSink events;
    scan::Progress progress(events, &std::chrono::steady_clock::now);
    const auto files = scan::collect_files(request_for(paths, "deep", depth, extensions), progress);
    std::vector<std::string> result;
    for (std::size_t i = 0; i < files.size(); ++i) result.push_back(relative(tree, std::string(files[i])));
    return result;
}

std::vector<std::string> sorted(std::vector<std::string> list) {
    std::sort(list.begin(), list.end());
    return list;
}

TEST(Collect, DepthAndExtensionFilter) {
    const TempTree tree(R"(
        photo.jpg = 1
        photo.JPEG = 1
        shot.Jpg = 1
        README = 1
        ends. = 1
        sub/deep.jpg = 1
        sub/more/deeper.txt = 1
    )");
    struct Case {
        std::string depth;
        std::vector<std::string> extensions;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"all", {}, {"README", "ends.", "photo.JPEG", "photo.jpg", "shot.Jpg", "sub/deep.jpg", "sub/more/deeper.txt"}},
        {"top", {}, {"README", "ends.", "photo.JPEG", "photo.jpg", "shot.Jpg"}},
        {"TOP", {}, {"README", "ends.", "photo.JPEG", "photo.jpg", "shot.Jpg", "sub/deep.jpg", "sub/more/deeper.txt"}},
        {"all", {"JPG"}, {"photo.jpg", "shot.Jpg", "sub/deep.jpg"}},
        {"top", {"jpg", "Jpg", "txt"}, {"photo.jpg", "shot.Jpg"}},
        {"all", {".jpg"}, {}},
        // For a walked file a missing extension is the empty text.
        {"all", {""}, {"README", "ends."}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sorted(collected(tree, {""}, c.depth, c.extensions)), c.expected)
            << c.depth << " / " << ::testing::PrintToString(c.extensions);
    }
}

TEST(Collect, RootsThatAreFilesOrNothing) {
    const TempTree tree("a.txt = 1\nREADME = 1\nends. = 1\n");
    EXPECT_EQ(collected(tree, {"a.txt"}, "all", {"jpg"}), std::vector<std::string>{});
    EXPECT_EQ(collected(tree, {"a.txt"}, "top", {"TXT"}), std::vector<std::string>{"a.txt"});
    // A root needs a real extension; one ending in a dot has the empty one.
    EXPECT_EQ(collected(tree, {"README", "ends."}, "all", {""}), std::vector<std::string>{"ends."});
    EXPECT_EQ(collected(tree, {"missing", "all", std::string("a.txt\0x", 7)}), std::vector<std::string>{});
}

TEST(Collect, LinksBelowTheRootAreNotEnteredButARootLinkIs) {
    const TempTree tree(R"(
        outside/target.txt = 1
        outside/folder/inner.txt = 1
        in/own.txt = 1
        in/file-link -> ../outside/target.txt
        in/folder-link -> ../outside/folder
        in/dangling -> ../outside/nothing
        root-link -> in
    )");
    EXPECT_EQ(sorted(collected(tree, {"in"})), (std::vector<std::string>{"in/file-link", "in/own.txt"}));
    EXPECT_EQ(sorted(collected(tree, {"root-link"})), (std::vector<std::string>{"root-link/file-link", "root-link/own.txt"}));
    EXPECT_EQ(sorted(collected(tree, {"in/"})), (std::vector<std::string>{"in/file-link", "in/own.txt"}));
}

TEST(Collect, OnlyRegularFilesAreTaken) {
    TempTree tree("plain.txt = 1\n");
    ASSERT_EQ(::mkfifo(tree.path("pipe").c_str(), 0644), 0);
    EXPECT_EQ(collected(tree, {""}), std::vector<std::string>{"plain.txt"});
    EXPECT_EQ(collected(tree, {"pipe"}), std::vector<std::string>{});
    // Files of pseudo file systems state sizes that are not their content,
    // whether named as a root, walked into or reached through a link.
    tree.symlink("kernel-link", "/proc/self/status");
    EXPECT_EQ(collected(tree, {"/proc/self", "/proc/self/status", "/sys/kernel", "kernel-link", ""}),
              std::vector<std::string>{"plain.txt"});
}

TEST(Collect, UnreadableFolderDropsOnlyItself) {
    const TempTree tree("top.txt = 1\nlocked/hidden.txt = 1\nlist-only/named.txt = 1\nopen/seen.txt = 1\n");
    open_to_others(tree.root());
    ASSERT_EQ(::chmod(tree.path("locked").c_str(), 0), 0);
    // Names can be listed, but nothing about the files can be read.
    ASSERT_EQ(::chmod(tree.path("list-only").c_str(), 0444), 0);
    const int status = run_unprivileged([&] {
        return sorted(collected(tree, {""})) == std::vector<std::string>{"open/seen.txt", "top.txt"} ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace tws::test
