/*
 * Runs os::walk_directory over temporary trees and compares what it reports with the exact entries
 * expected. A recording visitor turns each reported entry or error into an item whose path is
 * relative to the walked root, so expectations can be written without the tree's location. Tests
 * that check order use the list as it was recorded; those that check content sort it first, so
 * none depends on the order of siblings. The cases from links onwards need Linux and are compiled
 * out on Windows.
 */
#include "os/directory_walker.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>

namespace tws::test {
namespace {

// One call to the visitor, in a form EXPECT_EQ can compare. An error is recorded with depth 0, so
// depth says something only while is_error is false.
struct Item {
    std::string path;  // relative to the tree; "" for the root
    std::size_t depth = 0;
    bool is_error = false;
    bool operator==(const Item&) const = default;
};

class Recorder final : public os::WalkVisitor {
public:
    // The root must be spelled as it is passed to walk_directory, because relative() cuts it off
    // by length without comparing it.
    explicit Recorder(std::string root) : m_root(std::move(root)) {}
    void on_entry(const os::WalkEntry& entry) override {
        items.push_back(Item{relative(entry.path), entry.depth, false});
        // Runs in the middle of the walk, after the entry is recorded, so a test can look at the
        // process while folders are still open. An empty std::function would throw when called,
        // hence the check.
        if (on_each) on_each();
    }
    void on_error(const os::WalkError& error) override { items.push_back(Item{relative(error.path), 0, true}); }
    // Errors count towards the limit as well as entries. The default of SIZE_MAX is never reached,
    // so such a walk runs to its end.
    [[nodiscard]] bool stop_requested() const override { return items.size() >= stop_after; }
    std::vector<Item> items;
    std::function<void()> on_each;
    std::size_t stop_after = SIZE_MAX;

private:
    // With "/" between names on every platform.
    std::string relative(std::string_view path) const {
        if (path == m_root) return "";
        // Skips the root and the separator after it: with root "/tmp/t", "/tmp/t/a/b" loses 7
        // characters and becomes "a/b". A root that already ends in a slash has no further
        // separator to skip.
        std::string below(path.substr(m_root.size() + (m_root.ends_with('/') ? 0 : 1)));
        std::replace(below.begin(), below.end(), '\\', '/');
        return below;
    }
    std::string m_root;
};

std::vector<Item> walk(const std::string& root, std::size_t max_depth = SIZE_MAX) {
    Recorder recorder(root);
    os::WalkOptions options;
    // The root has depth 0, so a limit of 0 yields the root alone and 1 adds its direct entries.
    options.max_depth = max_depth;
    os::walk_directory(root, options, recorder);
    return recorder.items;
}

std::vector<std::string> paths_of(const std::vector<Item>& items) {
    std::vector<std::string> paths;
    for (const auto& item : items) paths.push_back(item.path);
    return paths;
}

// Pre-order: every entry comes after its folder, and a folder's entries
// follow it without a sibling of the folder in between.
void expect_pre_order(const std::vector<Item>& items) {
    // Starts at 1 because the first item is the root, which has no parent in the list.
    for (std::size_t i = 1; i < items.size(); ++i) {
        // For a name directly below the root this is "", which is also the path recorded for the
        // root, so both cases share one search.
        const std::string parent = std::filesystem::path(items[i].path).parent_path().string();
        bool found = false;
        // Searches backwards from i - 1 down to 0; testing before decrementing keeps the unsigned
        // index from wrapping. The order "one", "one/two", "one/b.txt" passes, while "one",
        // "other", "one/b.txt" fails at "other".
        for (std::size_t j = i; j-- > 0;) {
            if (items[j].path == parent) {
                found = true;
                break;
            }
            // Anything between the entry and its folder must lie below that folder.
            ASSERT_TRUE(parent.empty() || items[j].path.starts_with(parent + "/"))
                << items[i].path << " after " << items[j].path;
        }
        EXPECT_TRUE(found) << items[i].path;
    }
}

TEST(DirectoryWalker, PreOrderWithDepthLimit) {
    const TempTree tree(R"(
        a.txt = 1
        one/b.txt = 1
        one/two/c.txt = 1
        one/two/three/d.txt = 1
        other/e.txt = 1
    )");
    const auto all = walk(tree.root());
    expect_pre_order(all);
    auto sorted = paths_of(all);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"", "a.txt", "one", "one/b.txt", "one/two", "one/two/c.txt",
                                                "one/two/three", "one/two/three/d.txt", "other", "other/e.txt"}));
    EXPECT_EQ(all.front(), (Item{"", 0, false}));
    for (const auto& item : all) {
        // Depth is one more than the number of slashes: "one/b.txt" has one slash and depth 2. The
        // root's empty path would give 1 by that rule, so it is treated apart.
        EXPECT_EQ(item.depth, item.path.empty() ? 0 : 1 + std::count(item.path.begin(), item.path.end(), '/'));
    }

    auto top = paths_of(walk(tree.root(), 1));
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"", "a.txt", "one", "other"}));
    EXPECT_EQ(paths_of(walk(tree.root(), 0)), std::vector<std::string>{""});
}

TEST(DirectoryWalker, EndsAsSoonAsTheVisitorAsksToStop) {
    const TempTree tree("a/b/c/d.txt = 1\na/e.txt = 1\nf.txt = 1\n");
    // The tree has seven entries with its root, so each limit falls before the natural end; 1
    // stops at the root itself.
    for (const std::size_t stop_after : {1U, 2U, 4U}) {
        Recorder recorder(tree.root());
        recorder.stop_after = stop_after;
        os::walk_directory(tree.root(), os::WalkOptions{}, recorder);
        EXPECT_EQ(recorder.items.size(), stop_after);
    }
}

// A listing of a thousand long names takes several reads of the folder; with
// two folders open at most, this one is read into memory part way through,
// when its subfolder's own subfolder is entered.
TEST(DirectoryWalker, LongListingIsReadWholeAlsoWhenSetAsideHalfWay) {
    TempTree tree;
    const std::string padding(80, 'n');
    std::vector<std::string> expected{"", "big", "big/sub", "big/sub/deeper", "big/sub/deeper/file"};
    for (int index = 0; index < 1500; ++index) {
        const std::string name = "big/" + padding + std::to_string(index);
        tree.write(name, "x");
        expected.push_back(name);
    }
    tree.write("big/sub/deeper/file", "x");
    // The tree nests four folders, root included: a limit of 2 is exceeded on the way down, one of
    // 10 is not. Both must give the same entries.
    for (const std::size_t most_open : {2U, 10U}) {
        Recorder recorder(tree.root());
        os::WalkOptions options;
        options.max_open_folders = most_open;
        os::walk_directory(tree.root(), options, recorder);
        expect_pre_order(recorder.items);
        auto seen = paths_of(recorder.items);
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        // Duplicates survive the sorting, so a name reported twice fails here just as a lost one
        // does.
        EXPECT_EQ(seen, expected) << most_open << " open at most";
    }
}

// Links, descriptors, permission bits and mounts: Linux only (the Windows
// cases of the volume and ancestor rules are in windows_test.cpp).
#ifndef _WIN32

TEST(DirectoryWalker, LinksBelowTheRootAreYieldedNotEntered) {
    const TempTree tree(R"(
        real/inside.txt = 1
        root/file.txt = 1
        root/folder-link -> ../real
        root/loop -> .
        root-link -> root
    )");
    // "loop" points to its own folder, so following it would list the same entries again below it.
    auto below = paths_of(walk(tree.path("root")));
    std::sort(below.begin(), below.end());
    EXPECT_EQ(below, (std::vector<std::string>{"", "file.txt", "folder-link", "loop"}));
    auto through_link = paths_of(walk(tree.path("root-link")));
    std::sort(through_link.begin(), through_link.end());
    EXPECT_EQ(through_link, below);
    // The trailing slash also takes relative() through its case for a root that ends in one.
    auto with_slash = paths_of(walk(tree.path("root-link") + "/"));
    std::sort(with_slash.begin(), with_slash.end());
    EXPECT_EQ(with_slash, below);
}

TEST(DirectoryWalker, DeepTreeKeepsAtMostTenFoldersOpen) {
    TempTree tree;
    std::string folder;
    for (int level = 0; level < 25; ++level) {
        folder.append("d").append(std::to_string(level)).append("/");
        tree.write(folder + "file", "x");
        tree.write(folder + "side/file", "x");
    }
    const auto open_descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator{});
    };
    const auto before = open_descriptors();
    Recorder recorder(tree.root());
    long most = 0;
    // Measured from inside the visitor, since the walker's descriptors are closed again once it
    // returns.
    recorder.on_each = [&] { most = std::max(most, static_cast<long>(open_descriptors() - before)); };
    os::walk_directory(tree.root(), os::WalkOptions{}, recorder);
    // The count includes the descriptor of the /proc/self/fd listing itself.
    EXPECT_LE(most, 11);
    // The lower bound shows that the tree is deep enough to reach the limit; without it the upper
    // bound could hold trivially.
    EXPECT_GE(most, 10);
    // Each of the 25 levels adds four entries: the folder, its file, "side" and the file in
    // "side". With the root that makes 101.
    EXPECT_EQ(recorder.items.size(), 1U + 25 * 4);
    expect_pre_order(recorder.items);
    EXPECT_EQ(open_descriptors(), before);
}

TEST(DirectoryWalker, UnreadableFolderIsOneErrorAndTheWalkGoesOn) {
    const TempTree tree("a/locked/x.txt = 1\na/open/y.txt = 1\nz.txt = 1\n");
    open_to_others(tree.root());
    // Mode 0 keeps an ordinary user from listing the folder but does not stop root, so the walk
    // below must run without privileges.
    ASSERT_EQ(::chmod(tree.path("a/locked").c_str(), 0), 0);
    // Each item as "path depth" or "path error".
    const Json seen = run_unprivileged([&] {
        auto items = walk(tree.root());
        // The locked folder appears twice under one path, as an entry and as an error. A stable
        // sort keeps those two in the order they were reported, which the expected list relies on.
        std::stable_sort(items.begin(), items.end(), [](const Item& l, const Item& r) { return l.path < r.path; });
        Json lines = Json::array();
        for (const Item& item : items) {
            std::string line = item.path;
            line.append(" ").append(item.is_error ? std::string("error") : std::to_string(item.depth));
            lines.push_back(std::move(line));
        }
        return lines;
    });
    EXPECT_EQ(seen, (Json{" 0", "a 1", "a/locked 2", "a/locked error", "a/open 2", "a/open/y.txt 3", "z.txt 1"}));
}

TEST(DirectoryWalker, FolderBoundOntoItsOwnDescendantIsNotEnteredAgain) {
    const TempTree tree("a/file.txt = 1\na/loop/\n");
    // The bind mount lives in a private mount namespace of a child process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);  // a walk that never ends fails the test instead of hanging it
        // A new user namespace lets an ordinary user mount; where that is refused, a mount
        // namespace alone is tried, which needs privileges. Exit code 77 tells the parent that the
        // case could not be set up.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWNS) != 0) ::_exit(77);
        // Makes the mounts private first, so that the bind below does not propagate out of this
        // namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
        // "a/loop" now shows the tree's root, so entering it would lead to "a/loop/a/loop" and on
        // without end. The walk must report it and go no further.
        if (::mount(tree.root().c_str(), tree.path("a/loop").c_str(), nullptr, MS_BIND, nullptr) != 0) ::_exit(77);
        auto paths = paths_of(walk(tree.root()));
        std::sort(paths.begin(), paths.end());
        ::_exit(paths == std::vector<std::string>{"", "a", "a/file.txt", "a/loop"} ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the alarm ends the child, it has not exited normally, and the test fails here with the
    // signal's number.
    ASSERT_TRUE(WIFEXITED(status)) << "the walk was killed (signal " << WTERMSIG(status) << ")";
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here: the loop case cannot be built";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

#endif

}  // namespace
}  // namespace tws::test
