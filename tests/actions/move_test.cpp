// Moving into a folder within one file system, and names that are already
// taken (move_posix_test.cpp moves across file systems).

#include "move_fixture.hpp"
#include "support/platform.hpp"
#include "support/recording_sink.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace tws {
namespace {

namespace platform = test::platform;

TEST(NumberedName, KeepsTheExtensionAfterTheNumber) {
    const std::vector<std::tuple<std::string, unsigned, std::string>> cases = {
        {"a.txt", 1, "a.txt"},           {"a.txt", 2, "a (2).txt"},     {"archive.tar.gz", 3, "archive.tar (3).gz"},
        {".profile", 2, ".profile (2)"}, {"README", 10, "README (10)"}, {"name.", 2, "name (2)."},
    };
    for (const auto& [name, attempt, expected] : cases) {
        EXPECT_EQ(numbered_name(name, attempt), expected) << name << " #" << attempt;
    }
}

TEST(MoveToFolder, RenamesWithinOneFileSystemAndNeverReplacesATakenName) {
    TempTree tree(R"(
        target/a.txt = old
        x/a.txt = from x
        y/a.txt = from y
        z/a.txt = from z
        folder/inner = deep
    )");
    // The order of the sources decides the numbers. The target holds a.txt already, so x gets 2, y
    // gets 3 and z gets 4. The folder stands before z to show that a refused entry neither ends
    // the run nor uses up a number.
    const ActionResult result = move_quietly(
        {tree.path("x/a.txt"), tree.path("y/a.txt"), tree.path("folder"), tree.path("z/a.txt")}, tree.path("target"));

    EXPECT_EQ(result.successful.size(), 3U);
    // Folders are never moved: only files are duplicates.
    EXPECT_EQ(result.failed, (std::vector<Failure>{{tree.path("folder"), "not a regular file"}}));
    // The file that was there first keeps both its name and its content.
    EXPECT_EQ(tree.read("target/a.txt"), "old");
    EXPECT_EQ(tree.read("target/a (2).txt"), "from x");
    EXPECT_EQ(tree.read("target/a (3).txt"), "from y");
    EXPECT_EQ(tree.read("target/a (4).txt"), "from z");
    EXPECT_EQ(tree.read("folder/inner"), "deep");
    EXPECT_FALSE(tree.exists("x/a.txt"));
    EXPECT_FALSE(tree.exists("target/folder"));
    // The answer says which files took another name, and which.
    EXPECT_EQ(result.renamed, (std::vector<Failure>{{tree.path("x/a.txt"), "a (2).txt"},
                                                    {tree.path("y/a.txt"), "a (3).txt"},
                                                    {tree.path("z/a.txt"), "a (4).txt"}}));
    // In JSON a renamed file is a two-element array: the full source path, then the bare new name
    // without its folder.
    EXPECT_EQ(Json(result)["renamed"][0], Json::array({tree.path("x/a.txt"), "a (2).txt"}));
}

// Sends the same file under two spellings to each spelling of its own folder and expects both to
// be refused. The tree must contain the folder "elsewhere", since on POSIX systems a path through
// ".." resolves only if the folder before it exists.
void expect_staying_in(const TempTree& tree, const std::vector<std::string>& targets) {
    // Compared again after the last run, because name and content alone would not tell the
    // original file from a copy put in its place.
    const std::string before = platform::file_identity(tree.path("target/a.txt"));
    for (const std::string& target : targets) {
        const ActionResult result =
            move_quietly({tree.path("target/a.txt"), tree.path("elsewhere/../target/a.txt")}, target);
        EXPECT_TRUE(result.successful.empty()) << target;
        // Each failure carries the path as it was sent, with the ".." still in it, so a caller can
        // match answers to its own list.
        EXPECT_EQ(result.failed, (std::vector<Failure>{
                                     {tree.path("target/a.txt"), "already in the destination folder"},
                                     {tree.path("elsewhere/../target/a.txt"), "already in the destination folder"},
                                 }));
    }
    // A file that collided with itself would show up here as "a (2).txt".
    EXPECT_EQ(entries_of(tree.path("target")), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(platform::file_identity(tree.path("target/a.txt")), before);
}

TEST(MoveToFolder, AFileAlreadyInTheTargetFolderStaysWhereItIs) {
    const TempTree tree("target/a.txt = here\nelsewhere/b.txt = there\n");
    // The same folder, named two ways.
    expect_staying_in(tree, {tree.path("target"), tree.path("target/")});
}

TEST(MoveToFolder, AFileAlreadyInTheTargetFolderNamedThroughALinkStays) {
    TempTree tree("target/a.txt = here\nelsewhere/b.txt = there\n");
    // Here the two folder paths differ as text even once tidied up, so the match has to come from
    // following the link.
    tree.symlink("target-link", "target");
    expect_staying_in(tree, {tree.path("target-link")});
}

TEST(MoveToFolder, MissingTargetFailsAtOnceWithoutAnyEvent) {
    TempTree tree("a = 1\n");
    test::RecordingSink sink;
    // The flag starts out set and must be clear afterwards: a call clears an old cancel request
    // even when it fails before handling a file.
    std::atomic<bool> cancel{true};
    const ActionResult result = move_files_to_folder(file_items({tree.path("a")}), tree.path("missing"), sink, cancel);
    // The empty path marks a failure of the whole request, not of one file. Comparing the dumped
    // text also fixes the order of the keys and shows that "renamed" is left out when no file took
    // another name.
    EXPECT_EQ(Json(result).dump(),
              R"({"successful":[],"failed":[["","Target directory does not exist"]],"failed_codes":["failed"]})");
    EXPECT_TRUE(sink.events().empty());
    EXPECT_FALSE(cancel.load());
    EXPECT_TRUE(tree.exists("a"));
}

TEST(MoveKeepingStructure, EachFileGoesBelowTheTargetAlongItsOwnFolderPath) {
    TempTree tree("src/a/x.jpg = ax\nsrc/b/x.jpg = bx\nsrc/a/y.txt = ay\nsrc/c/z.txt = new z\ndest/\n");
    const std::string dest = tree.path("dest");
    // The tree's own folders, repeated below the target.
    const std::string mirror = "dest" + platform::without_drive(tree.root());
    // Of the mirrored folders only src/c exists beforehand, with the name z.txt taken. Those for
    // src/a and src/b have to be made by the move.
    tree.make_dir(mirror + "/src/c");
    tree.write(mirror + "/src/c/z.txt", "old z");
    // Narrowed before the move, so that the folder made for src/b has unusual permissions to take
    // over.
    platform::make_private(tree.path("src/b"));

    // The third path goes through ".." and must still land in the mirror of src/a, not in a folder
    // path that repeats the detour.
    const ActionResult result = move_keeping_structure(
        {tree.path("src/a/x.jpg"), tree.path("src/b/x.jpg"), tree.path("src/../src/a/y.txt"), tree.path("src/c/z.txt")},
        dest);

    // The message after the check is evaluated only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(result.failed.empty()) << result.failed.front().second;
    EXPECT_EQ(result.successful.size(), 4U);
    // The two x.jpg files do not compete for a name, because each lands in its own mirrored
    // folder. Only z.txt appears among the renamed files below.
    EXPECT_EQ(tree.read(mirror + "/src/a/x.jpg"), "ax");
    EXPECT_EQ(tree.read(mirror + "/src/b/x.jpg"), "bx");
    EXPECT_EQ(tree.read(mirror + "/src/a/y.txt"), "ay");
    // Nothing is replaced: the free-name rule holds in the mirrored folders too.
    EXPECT_EQ(tree.read(mirror + "/src/c/z.txt"), "old z");
    EXPECT_EQ(tree.read(mirror + "/src/c/z (2).txt"), "new z");
    EXPECT_EQ(result.renamed, (std::vector<Failure>{{tree.path("src/c/z.txt"), "z (2).txt"}}));
    EXPECT_EQ(platform::permission_bits(tree.path(mirror + "/src/b")), platform::permission_bits(tree.path("src/b")));
    EXPECT_FALSE(tree.exists("src/a/x.jpg"));
}

TEST(MoveKeepingStructure, FilesAlreadyBelowTheTargetStay) {
    TempTree tree("dest/sub/a.txt = a\ndest/b.txt = b\n");
    // One file lies directly in the target and one a level deeper, and both count as already
    // there. The separator at the end of the target must make no difference.
    const ActionResult result = move_keeping_structure({tree.path("dest/sub/a.txt"), tree.path("dest/b.txt")},
                                                       tree.path("dest") + platform::separator);
    EXPECT_TRUE(result.successful.empty());
    EXPECT_EQ(result.failed,
              (std::vector<Failure>{{tree.path("dest/sub/a.txt"), std::string(refusal_text(Refusal::already_there))},
                                    {tree.path("dest/b.txt"), std::string(refusal_text(Refusal::already_there))}}));
    EXPECT_EQ(tree.read("dest/sub/a.txt"), "a");
    // The two entries are "sub" and "b.txt". A mirrored folder begun below the target would be a
    // third.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(platform::fs_path(tree.path("dest"))), {}), 2);
}

}  // namespace
}  // namespace tws
