// Putting back what a move copied to another file system (/dev/shm is a
// tmpfs here): copied back as the move copies, never over anything.

#include "move_fixture.hpp"
#include "restore_fixture.hpp"
#include "support/posix_stat.hpp"
#include "support/shm_tree.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace tws {
namespace {

using test::stat_of;

TEST(RestoreMoved, CopiesBackAcrossFileSystemsKeepingContentModeAndTimesAndNeverOverAnything) {
    TempTree tree("sub/big.bin = 300000*q\nkeep/taken.txt = moved\ndata/file.txt = content\n");
    tree.symlink("sub/link", "../data/file.txt");
    const auto other = test::shm_tree("target/\n");
    const std::string big = tree.path("sub/big.bin");
    ::chmod(big.c_str(), 0640);
    const timespec times[2] = {{1'000'000'000, 123'456'789}, {1'100'000'000, 987'654'321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, big.c_str(), times, 0), 0);
    const std::vector<std::string> files = {big, tree.path("keep/taken.txt"), tree.path("sub/link")};
    const ActionResult moved = move_quietly(files, other->path("target"));
    ASSERT_EQ(moved.successful, files);
    // A folder goes, and another file takes one of the names meanwhile.
    tree.remove("sub");
    tree.write("keep/taken.txt", "new");

    const ActionResult result = test::restore_quietly(test::restore_items(moved.moved, false));

    EXPECT_EQ(result.successful, (std::vector<std::string>{big, tree.path("sub/link")}));
    EXPECT_EQ(result.failed,
              (std::vector<Failure>{{tree.path("keep/taken.txt"), std::string(refusal_text(Refusal::restore_taken))}}));
    // Before reading it, which moves its access time.
    const struct stat back = stat_of(big);
    EXPECT_EQ(back.st_mode & 07777, 0640U);
    EXPECT_EQ(back.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(back.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_EQ(back.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(tree.read("sub/big.bin"), std::string(300000, 'q'));
    EXPECT_EQ(std::filesystem::read_symlink(tree.path("sub/link")), "../data/file.txt");
    EXPECT_EQ(tree.read("keep/taken.txt"), "new");
    // Nothing half-copied beside them, and only the file that stays is left over there.
    EXPECT_EQ(entries_of(tree.path("sub")), (std::vector<std::string>{"big.bin", "link"}));
    EXPECT_EQ(entries_of(tree.path("keep")), std::vector<std::string>{"taken.txt"});
    EXPECT_EQ(entries_of(other->path("target")), std::vector<std::string>{"taken.txt"});
    EXPECT_EQ(other->read("target/taken.txt"), "moved");
}

}  // namespace
}  // namespace tws
