// Replacing marked files by clones and hard links on Linux: on an XFS image
// (clones share the kept copy's extents, the free space grows), the refusals
// that come from the file systems, and the process stopped or killed
// between the steps.

#include "link_fixture.hpp"
#include "support/posix_stat.hpp"
#include "support/shm_tree.hpp"
#include "support/traced_child.hpp"
#include "support/xfs_image.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

namespace tws {
namespace {

using test::stat_of;

struct Extent {
    std::uint64_t logical = 0;
    std::uint64_t physical = 0;
    std::uint64_t length = 0;
    bool shared = false;

    bool operator==(const Extent&) const = default;
};

// The file's extents as the file system maps them (FIEMAP), flushed first.
std::vector<Extent> extents_of(const std::string& path) {
    constexpr std::size_t most = 32;
    // The header and its extents in one buffer, as the call fills them.
    std::vector<std::uint64_t> buffer((sizeof(fiemap) + most * sizeof(fiemap_extent)) / sizeof(std::uint64_t) + 1);
    auto* map = reinterpret_cast<fiemap*>(buffer.data());
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = most;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(::ioctl(fd, FS_IOC_FIEMAP, map), 0) << path;
    ::close(fd);
    std::vector<Extent> extents;
    for (std::size_t i = 0; i < map->fm_mapped_extents && i < most; ++i) {
        const fiemap_extent& extent = map->fm_extents[i];
        extents.push_back(Extent{extent.fe_logical, extent.fe_physical, extent.fe_length,
                                 (extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0});
    }
    return extents;
}

std::string extended_attribute(const std::string& path, const char* name) {
    char value[64] = {};
    const ssize_t length = ::lgetxattr(path.c_str(), name, value, sizeof value);
    return length < 0 ? std::string() : std::string(value, static_cast<std::size_t>(length));
}

constexpr std::size_t big = std::size_t{4} << 20;

TEST(LinkFiles, OnXfsACloneSharesTheKeptCopysStorageAndAHardLinkIsItsFile) {
    const test::XfsImage xfs;
    const auto tree = xfs.tree("kept.bin = 4194304*c\nclone.bin = 4194304*c\nlink.bin = 4194304*c\n");
    const std::string kept = tree->path("kept.bin");
    const std::string clone = tree->path("clone.bin");
    const std::string link = tree->path("link.bin");
    // What the clone must keep of the file it replaces.
    ASSERT_EQ(::chmod(clone.c_str(), 0640), 0);
    ASSERT_EQ(::chown(clone.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::lsetxattr(clone.c_str(), "user.note", "mine", 4, 0), 0);
    // (Reading the file to compare it moves its access time, which the clone then takes.)
    const timespec times[2] = {{1'000'000'000, 123'456'789}, {1'100'000'000, 987'654'321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, clone.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    const ino_t clone_inode = stat_of(clone).st_ino;
    const FileItem clone_item = marked_item(clone, {kept});
    const FileItem link_item = marked_item(link, {kept});

    const ActionResult cloned = link_quietly({clone_item}, LinkMode::clone);

    EXPECT_EQ(cloned.successful, std::vector<std::string>{clone});
    EXPECT_TRUE(cloned.failed.empty()) << Json(cloned).dump();
    ASSERT_TRUE(cloned.freed);
    EXPECT_GE(*cloned.freed, big);
    const struct stat made = stat_of(clone);
    EXPECT_NE(made.st_ino, clone_inode);
    EXPECT_NE(made.st_ino, stat_of(kept).st_ino);
    EXPECT_EQ(made.st_mode & 07777, 0640U);
    EXPECT_EQ(made.st_uid, 65534U);
    EXPECT_EQ(made.st_gid, 65534U);
    EXPECT_EQ(made.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(made.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_EQ(extended_attribute(clone, "user.note"), "mine");
    const std::vector<Extent> shared = extents_of(kept);
    ASSERT_FALSE(shared.empty());
    EXPECT_EQ(extents_of(clone), shared);
    for (const Extent& extent : shared) EXPECT_TRUE(extent.shared);
    EXPECT_EQ(tree->read("clone.bin"), std::string(big, 'c'));

    // The kept copy is as the scan saw it: the hard link's item still counts.
    const ActionResult linked = link_quietly({link_item});

    EXPECT_EQ(linked.successful, std::vector<std::string>{link});
    ASSERT_TRUE(linked.freed);
    EXPECT_GE(*linked.freed, big);
    EXPECT_EQ(stat_of(link).st_ino, stat_of(kept).st_ino);
    EXPECT_EQ(stat_of(kept).st_nlink, 2U);
    EXPECT_EQ(tree->read("link.bin"), std::string(big, 'c'));
    EXPECT_EQ(entries_of(tree->root()), (std::vector<std::string>{"clone.bin", "kept.bin", "link.bin"}));
}

// Gives the file the immutable flag (or takes it away): it can be read and
// linked to, but not renamed over or swapped.
void set_immutable(const std::string& path, bool immutable) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    int flags = 0;
    ASSERT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ASSERT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
    ::close(fd);
}

TEST(LinkFiles, RefusalsOfTheFileSystemLeaveTheMarkedFileAsItWas) {
    struct Case {
        std::string what;
        LinkMode mode;
        bool kept_on_tmpfs;
        bool marked_on_tmpfs;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"a hard link to another file system", LinkMode::hard_link, true, false,
         "on another file system than the copy you keep"},
        {"a clone from another file system", LinkMode::clone, false, true,
         "on another file system than the copy you keep"},
        {"a clone where the file system has none", LinkMode::clone, true, true, "this file system cannot make clones"},
    };
    for (const auto& [what, mode, kept_on_tmpfs, marked_on_tmpfs, failure] : cases) {
        SCOPED_TRACE(what);
        const TempTree disk("marked.jpg = 5000*p\nkept.jpg = 5000*p\n");
        const auto tmpfs = test::shm_tree("marked.jpg = 5000*p\nkept.jpg = 5000*p\n");
        const std::string marked = marked_on_tmpfs ? tmpfs->path("marked.jpg") : disk.path("marked.jpg");
        const std::string kept = kept_on_tmpfs ? tmpfs->path("kept.jpg") : disk.path("kept.jpg");
        const LeftAlone left(marked);
        const ActionResult result = link_quietly({marked_item(marked, {kept})}, mode);
        EXPECT_EQ(result.failed, (std::vector<Failure>{{marked, failure}}));
        left.expect_unchanged();
    }
}

TEST(LinkFiles, AKeptCopyWithAsManyLinksAsItsFileSystemAllowsTakesNoMore) {
    TempTree tree("d/marked.jpg = 5000*p\nd/kept.jpg = 5000*p\nmany/\n");
    const std::string kept = tree.path("d/kept.jpg");
    // ext4, the file system of the build's temporary folder, allows 65,000.
    for (nlink_t count = stat_of(kept).st_nlink; count < 65'000; ++count) {
        const std::string name = tree.path("many/" + std::to_string(count));
        ASSERT_EQ(::link(kept.c_str(), name.c_str()), 0) << std::strerror(errno);
    }
    const LeftAlone left(tree.path("d/marked.jpg"));
    const ActionResult result = link_quietly({marked_item(left.path, {kept})});
    EXPECT_EQ(result.failed, (std::vector<Failure>{{left.path, "too many links to the copy you keep"}}));
    left.expect_unchanged();
    std::filesystem::remove_all(tree.path("many"));
}

TEST(LinkFiles, AFailedSwapLeavesTheMarkedFileAndNoTemporary) {
    TempTree tree("d/marked.jpg = 5000*p\nd/kept.jpg = 5000*p\n");
    const std::string marked = tree.path("d/marked.jpg");
    set_immutable(marked, true);  // before the scan: the flag moves the status-change time
    const LeftAlone left(marked);
    const FileItem item = marked_item(marked, {tree.path("d/kept.jpg")});
    const ActionResult result = link_quietly({item});
    set_immutable(left.path, false);
    EXPECT_EQ(result.failed, (std::vector<Failure>{{left.path, "OS Error: Operation not permitted (os error 1)"}}));
    left.expect_unchanged();
    EXPECT_EQ(stat_of(tree.path("d/kept.jpg")).st_nlink, 1U);
}

// A program saves a new file over the marked one just as the swap comes:
// the new file is what is swapped out, so it goes back, and stays.
TEST(LinkFiles, AFileSavedOverAtTheMomentOfTheSwapGoesBack) {
    TempTree tree("d/marked.jpg = 5000*p\nd/kept.jpg = 5000*p\n");
    const std::string marked = tree.path("d/marked.jpg");
    const FileItem item = marked_item(marked, {tree.path("d/kept.jpg")});
    const test::TracedEnd end = test::run_traced(
        {SYS_renameat2},
        [&](pid_t) {
            tree.write("d/newer.tmp", "the newer photo");
            tree.rename("d/newer.tmp", "d/marked.jpg");
        },
        [&] {
            const ActionResult result = link_quietly({item});
            return result.failed == std::vector<Failure>{{marked, "changed since the scan"}} ? 0 : 1;
        });
    EXPECT_TRUE(end.reached);
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(tree.read("d/marked.jpg"), "the newer photo");
    EXPECT_EQ(entries_of(tree.path("d")), (std::vector<std::string>{"kept.jpg", "marked.jpg"}));
    EXPECT_EQ(stat_of(tree.path("d/kept.jpg")).st_nlink, 1U);
}

// Killed at each step, the action leaves the marked path with its bytes
// (the original file, the link or the clone) and at most a hidden
// temporary, which the next action in that folder removes.
TEST(LinkFiles, AKilledActionLeavesTheFileOrItsReplacementAndTheNextActionClearsUp) {
    const test::XfsImage xfs;
    struct KillPoint {
        std::string what;
        std::vector<long> calls;
    };
    const std::vector<std::pair<LinkMode, std::vector<KillPoint>>> modes = {
        {LinkMode::hard_link,
         {{"before the link is made", {SYS_linkat}},
          {"before the swap", {SYS_renameat2}},
          {"after the swap, before the old file goes", {SYS_renameat2, SYS_unlinkat}}}},
        {LinkMode::clone,
         {{"before the clone is made", {SYS_ioctl}},
          {"before the clone has the file's owner", {SYS_fchown}},
          {"before the swap", {SYS_renameat2}},
          {"after the swap, before the old file goes", {SYS_renameat2, SYS_unlinkat}}}},
    };
    const std::string content(100'000, 'k');
    for (const auto& [mode_of_points, points] : modes) {
        // A plain copy, not the binding: clang 14 (the sanitizer build) cannot
        // capture bindings in lambdas.
        const LinkMode mode = mode_of_points;
        for (const auto& [what, calls] : points) {
            SCOPED_TRACE(std::string(mode == LinkMode::clone ? "clone, " : "hard link, ") + what);
            const auto tree = xfs.tree("d/kept.bin = 100000*k\nd/marked.bin = 100000*k\n");
            const std::string marked = tree->path("d/marked.bin");
            const std::string kept = tree->path("d/kept.bin");
            const FileItem item = marked_item(marked, {kept});

            const test::TracedEnd end = test::run_traced(
                calls, [](pid_t child) { ::kill(child, SIGKILL); },
                [&] {
                    link_quietly({item}, mode);
                    return 0;
                });

            ASSERT_TRUE(end.reached && end.killed);
            EXPECT_EQ(tree->read("d/marked.bin"), content);
            std::vector<std::string> names = entries_of(tree->path("d"));
            std::erase_if(names, [](const std::string& name) {
                return name.starts_with(".twinsweep-partial-") && name.size() == 25;
            });
            EXPECT_EQ(names, (std::vector<std::string>{"kept.bin", "marked.bin"}));
            EXPECT_LE(entries_of(tree->path("d")).size(), 3U);

            // The next action in the folder clears up first, whatever it
            // then finds (a leftover link moved the kept copy's status-change
            // time, so a kept copy is as the scan saw it only after that).
            link_quietly({marked_item(marked, {kept})}, mode);
            EXPECT_EQ(entries_of(tree->path("d")), (std::vector<std::string>{"kept.bin", "marked.bin"}));
            EXPECT_EQ(tree->read("d/marked.bin"), content);
            // A hard link already in place has nothing left to replace.
            const bool linked = stat_of(marked).st_ino == stat_of(kept).st_ino;
            const ActionResult again = link_quietly({marked_item(marked, {kept})}, mode);
            if (linked) {
                EXPECT_EQ(again.failed,
                          (std::vector<Failure>{{marked, std::string(refusal_text(Refusal::link_target_gone))}}));
            } else {
                EXPECT_EQ(again.successful, std::vector<std::string>{marked});
            }
            EXPECT_EQ(tree->read("d/marked.bin"), content);
            if (mode == LinkMode::hard_link) {
                EXPECT_EQ(stat_of(marked).st_ino, stat_of(kept).st_ino);
            }
        }
    }
}

}  // namespace
}  // namespace tws
