// Moving across file systems (/dev/shm is a tmpfs here): a copy that keeps
// mode and times, then the removal of the source; copies cut short; and the
// folder paths and messages of Linux.

#include "move_fixture.hpp"
#include "support/posix_stat.hpp"
#include "support/shm_tree.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace tws {
namespace {

using test::stat_of;

// The target already holds a big.bin, so the copy has to take a free name, big (2).bin, without
// touching the file that is there. The folder in the same call must fail on its own and not stop
// the file.
TEST(MoveToFolder, CopiesAcrossFileSystemsKeepingContentModeAndTimes) {
    TempTree tree("big.bin = 300000*q\nfolder/inner = 1\n");
    const auto other = test::shm_tree("target/big.bin = already here\n");
    // On one file system a plain rename would do, and the copying would not be tested at all.
    ASSERT_NE(stat_of(tree.root()).st_dev, stat_of(other->root()).st_dev);
    const std::string source = tree.path("big.bin");
    ::chmod(source.c_str(), 0640);
    // The first entry is the access time, the second the modification time. They differ, with
    // nanoseconds set, so that swapped or rounded times would show.
    const timespec times[2] = {{1'000'000'000, 123'456'789}, {1'100'000'000, 987'654'321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    const ActionResult result = move_quietly({source, tree.path("folder")}, other->path("target"));

    EXPECT_EQ(result.successful, std::vector<std::string>{source});
    EXPECT_EQ(result.failed, (std::vector<Failure>{{tree.path("folder"), "not a regular file"}}));
    EXPECT_FALSE(tree.exists("big.bin"));
    // Before reading it, which moves its access time.
    const struct stat copy = stat_of(other->path("target/big (2).bin"));
    EXPECT_EQ(other->read("target/big.bin"), "already here");
    EXPECT_EQ(other->read("target/big (2).bin"), std::string(300000, 'q'));
    // Pairs the source's full path with the new name alone; Failure serves here only as a pair of
    // strings.
    EXPECT_EQ(result.renamed, (std::vector<Failure>{{source, "big (2).bin"}}));
    EXPECT_EQ(copy.st_mode & 07777, 0640U);
    EXPECT_EQ(copy.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(copy.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_EQ(copy.st_atim.tv_sec, times[0].tv_sec);
    // The folder that could not be copied leaves nothing behind.
    EXPECT_FALSE(other->exists("target/folder"));
    EXPECT_TRUE(tree.exists("folder/inner"));
}

// Removing a file needs write permission on its folder, not on the file. With locked at 0555 the
// copy succeeds and the removal fails.
TEST(MoveToFolder, SourceThatCannotBeRemovedIsReportedAndStaysInBothPlaces) {
    TempTree tree("locked/file = content\n");
    const auto other = test::shm_tree("target/\n");
    ::chmod(other->path("target").c_str(), 0777);
    test::open_to_others(tree.path("locked/file"));
    test::open_to_others(other->path("target"));
    ::chmod(tree.path("locked").c_str(), 0555);  // for the owner too, when not run as root
    const std::string source = tree.path("locked/file");
    // Root may write to a folder whatever its mode, so the move has to run without privileges for
    // the removal to be refused.
    const Json seen = test::run_unprivileged([&] { return Json(move_quietly({source}, other->path("target"))); });
    ActionResult expected;
    // Built through fail so that the expected answer gets its code in the same way as the real
    // one, and the whole JSON can be compared.
    expected.fail(source, Error{"Copied successfully but failed to remove original: Permission denied (os error 13)"});
    EXPECT_EQ(seen, Json(expected));
    // The path counts as failed, yet the finished copy is not taken back.
    EXPECT_EQ(tree.read("locked/file"), "content");
    EXPECT_EQ(other->read("target/file"), "content");
}

TEST(MoveToFolder, PathFailuresCarryTheirMessages) {
    TempTree tree("a = 1\nnot-a-folder = 2\nsub/\n");
    const ActionResult into_file = move_quietly({tree.path("a")}, tree.path("not-a-folder"));
    // The message carries two errors because a rename that fails is followed by an attempt to
    // copy. Here both meet a plain file where the folder should be.
    EXPECT_EQ(into_file.failed, (std::vector<Failure>{{tree.path("a"),
                                                       "Rename error: Not a directory (os error 20), "
                                                       "Copy error: Not a directory (os error 20)"}}));

    // Neither path ends in a name the file could have in the target: one is the root, the other
    // ends in "..".
    const ActionResult nameless = move_quietly({"/", tree.path("sub/..")}, tree.path("sub"));
    EXPECT_EQ(nameless.failed,
              (std::vector<Failure>{{"/", "Invalid file name"}, {tree.path("sub/.."), "Invalid file name"}}));
    EXPECT_TRUE(tree.exists("a"));
}

TEST(MoveToFolder, ACopyThatFailsPartWayLeavesNoHalfFile) {
    // Opens as a regular file and fails at the first read.
    const std::string unreadable = "/proc/self/mem";
    TempTree tree("target/\n");
    // The file lies on the proc file system, so the rename fails first and the copy is tried. The
    // copy then fails when it reads, after the opening went well.
    const ActionResult result = move_quietly({unreadable}, tree.path("target"));
    EXPECT_EQ(result.failed, (std::vector<Failure>{{unreadable,
                                                    "Rename error: Invalid cross-device link (os error 18), "
                                                    "Copy error: Input/output error (os error 5)"}}));
    EXPECT_FALSE(tree.exists("target/mem"));
}

TEST(MoveToFolder, ACopyAcrossFileSystemsThatIsKilledLeavesNothingUnderTheFinalName) {
    TempTree tree("big.bin = 1000000*z\n");
    const auto other = test::shm_tree("target/\n");
    // The size limit must hold only for the process that is to die; the parent goes on to look at
    // what is left and to retry.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writing past 64 KiB kills the process (SIGXFSZ) in the middle of the copy.
        const rlimit limit{64 * 1024, 64 * 1024};
        ::signal(SIGXFSZ, SIG_DFL);
        // An exit code of 2 is no death by signal, so a limit that could not be set fails the
        // WIFSIGNALED check below. _exit keeps the child from running the test program's own
        // cleanup.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        move_quietly({tree.path("big.bin")}, other->path("target"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copy was expected to be cut short";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    // At most a hidden partial copy, which the next move into the folder clears.
    for (const std::string& name : entries_of(other->path("target"))) {
        // Whatever was written before the kill lies under a temporary name. A big.bin here would
        // be a cut file that looks complete.
        EXPECT_TRUE(name.starts_with(".twinsweep-partial-")) << name;
    }
    // The source is removed only once the copy is complete, so all 1,000,000 bytes are still
    // there.
    EXPECT_EQ(tree.read("big.bin"), std::string(1000000, 'z'));
    const ActionResult retried = move_quietly({tree.path("big.bin")}, other->path("target"));
    EXPECT_EQ(retried.successful, std::vector<std::string>{tree.path("big.bin")});
    // Exactly one entry: the partial copy was cleared, and since it never held the final name, the
    // retry did not have to settle for big (2).bin.
    EXPECT_EQ(entries_of(other->path("target")), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(other->read("target/big.bin"), std::string(1000000, 'z'));
}

// Only the first file is a leftover: the hidden prefix, then six characters, a regular file of the
// same user. The others each miss one of these: seven characters, a folder, another owner, no
// leading dot, or a link.
TEST(MoveToFolder, ALeftoverPartialCopyIsRemovedByTheNextMoveIntoThatFolder) {
    TempTree tree("a.txt = moved\n");
    const auto other = test::shm_tree(R"(
        target/.twinsweep-partial-Ab12Cd = half a copy
        target/.twinsweep-partial-Ab12Cde = not that pattern
        target/.twinsweep-partial-Folder/
        target/.twinsweep-partial-Theirs = another user's
        target/twinsweep-partial-Ab12Cd = not hidden
        target/keep.txt = mine
    )");
    // The name fits the pattern, so only its being a link saves it. Neither the link nor keep.txt,
    // to which it points, may go.
    other->symlink("target/.twinsweep-partial-Link01", "keep.txt");
    // Another user's only where this test may give a file away (as root, as in CI).
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(other->path("target/.twinsweep-partial-Theirs").c_str(), 65534, 65534), 0);
    } else {
        ::unlink(other->path("target/.twinsweep-partial-Theirs").c_str());
    }

    const ActionResult result = move_quietly({tree.path("a.txt")}, other->path("target"));

    EXPECT_EQ(result.successful, std::vector<std::string>{tree.path("a.txt")});
    std::vector<std::string> expected = {
        ".twinsweep-partial-Ab12Cde", ".twinsweep-partial-Folder", ".twinsweep-partial-Link01", "a.txt", "keep.txt",
        "twinsweep-partial-Ab12Cd"};
    // Index 3 is its place in the sorted list, after Link01 and before a.txt. Without root the
    // file was unlinked above, as it would have belonged to this user and been cleared like any
    // leftover.
    if (::geteuid() == 0) expected.insert(expected.begin() + 3, ".twinsweep-partial-Theirs");
    EXPECT_EQ(entries_of(other->path("target")), expected);
}

TEST(MoveToFolder, ALinkMovedAcrossFileSystemsStaysALink) {
    TempTree tree("data/file.txt = content\n");
    tree.symlink("link", "data/file.txt");
    tree.symlink("dangling", "data/missing.txt");
    const auto other = test::shm_tree("target/link = taken\n");

    const ActionResult result = move_quietly({tree.path("link"), tree.path("dangling")}, other->path("target"));

    EXPECT_EQ(result.successful, (std::vector<std::string>{tree.path("link"), tree.path("dangling")}));
    for (const std::string& moved : {other->path("target/link (2)"), other->path("target/dangling")}) {
        ASSERT_TRUE(S_ISLNK(stat_of(moved).st_mode)) << moved;
    }
    // The text of the link is carried over unchanged. Being relative, it names nothing beside its
    // new place, which is accepted.
    EXPECT_EQ(std::filesystem::read_symlink(other->path("target/link (2)")), "data/file.txt");
    EXPECT_EQ(std::filesystem::read_symlink(other->path("target/dangling")), "data/missing.txt");
    EXPECT_EQ(other->read("target/link"), "taken");
    // is_symlink looks at the name itself. A check that follows links would call the dangling one
    // absent even if it were still there.
    EXPECT_FALSE(std::filesystem::is_symlink(tree.path("link")));
    EXPECT_FALSE(std::filesystem::is_symlink(tree.path("dangling")));
    EXPECT_EQ(tree.read("data/file.txt"), "content");
}

TEST(MoveKeepingStructure, NeverFollowsALinkInTheFoldersItMakes) {
    TempTree tree("src/a/x.jpg = ax\ndest/\nelsewhere/\n");
    const std::string dest = tree.path("dest");
    // The first folder of the mirrored path is a link to another folder.
    const std::string first = tree.root().substr(1, tree.root().find('/', 1) - 1);
    // For a root such as /tmp/t the first folder is tmp, so dest/tmp leads to elsewhere. A move
    // that followed it would put the file outside dest.
    ASSERT_EQ(::symlink(tree.path("elsewhere").c_str(), (dest + "/" + first).c_str()), 0);

    const ActionResult result = move_keeping_structure({tree.path("src/a/x.jpg")}, dest);

    EXPECT_TRUE(result.successful.empty());
    // The link is treated as something that is not a folder, and the move stops there instead of
    // replacing it.
    EXPECT_EQ(result.failed, (std::vector<Failure>{{tree.path("src/a/x.jpg"), std::string(folder_not_made_message) +
                                                                                  "Not a directory (os error 20)"}}));
    EXPECT_TRUE(tree.exists("src/a/x.jpg"));
    // Not even an empty folder was made through the link before the refusal.
    EXPECT_TRUE(std::filesystem::is_empty(tree.path("elsewhere")));
}

TEST(MoveKeepingStructure, CopiesAcrossFileSystemsIntoTheMirroredFolder) {
    TempTree tree("src/a/x.jpg = ax\n");
    const auto other = test::shm_tree("target/\n");
    const ActionResult result = move_keeping_structure({tree.path("src/a/x.jpg")}, other->path("target"));
    EXPECT_EQ(result.successful, std::vector<std::string>{tree.path("src/a/x.jpg")});
    // The root begins with a slash, so it joins on directly: for a root of /tmp/t the file lies at
    // target/tmp/t/src/a/x.jpg.
    EXPECT_EQ(other->read("target" + tree.root() + "/src/a/x.jpg"), "ax");
    EXPECT_FALSE(tree.exists("src/a/x.jpg"));
}

}  // namespace
}  // namespace tws
