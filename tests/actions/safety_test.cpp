// The removals' kept-copy checks, and the paths no action may take: on a
// file system without RENAME_NOREPLACE, a path ending in "/", a bare path
// that names something other than a file.

#include "actions/safety_fixture.hpp"
#include "support/file_items.hpp"
#include "support/mounts.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace tws::test {
namespace {

namespace fs = std::filesystem;

constexpr std::array<Action, 2> removals = {Action::trash, Action::permanent_delete};

// The names in a folder, sorted (none when it does not exist).
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Two requests made from one results list, each keeping the copy the other
// removes: whichever comes second must find its kept copy gone.
TEST(KeptCopies, TwoRequestsFromOneListNeverRemoveBothCopies) {
    for (const Action action : removals) {
        for (const bool compare_content : {false, true}) {
            SCOPED_TRACE(std::string(action_name(action)) + (compare_content ? ", quick scan" : ", deep scan"));
            TempTree tree("one/photo.jpg = the same bytes\ntwo/photo.jpg = the same bytes\n");
            const std::string one = tree.path("one/photo.jpg");
            const std::string two = tree.path("two/photo.jpg");
            const FileItem first = marked_file(one, {two}, compare_content);
            const FileItem second = marked_file(two, {one}, compare_content);

            EXPECT_EQ(run_action(action, {first}).successful, std::vector<std::string>{one});
            const ActionResult late = run_action(action, {second});

            EXPECT_TRUE(late.successful.empty());
            EXPECT_EQ(late.failed, (std::vector<std::pair<std::string, std::string>>{
                                       {two, std::string(refusal_text(Refusal::kept_copy_gone))}}));
            EXPECT_EQ(tree.read("two/photo.jpg"), "the same bytes");
            fs::remove_all(home_trash());
        }
    }
}

// A quick scan's groups are removed only after their content is compared
// with the kept copy; files in many folders are each compared in their own.
TEST(KeptCopies, QuickScanRemovalsAcrossManyFoldersAllGoThrough) {
    for (const Action action : removals) {
        SCOPED_TRACE(action_name(action));
        TempTree tree(
            "a/song.mp3 = la la la\nb/song.mp3 = la la la\nc/song.mp3 = la la la\nd/song.mp3 = la la la\n"
            "e/notes.txt = remember\nf/g/notes.txt = remember\nh/notes.txt = remember\n");
        std::vector<FileItem> items;
        std::vector<std::string> marked;
        for (const char* path : {"b/song.mp3", "c/song.mp3", "d/song.mp3"}) {
            marked.push_back(tree.path(path));
            items.push_back(marked_file(tree.path(path), {tree.path("a/song.mp3")}, true));
        }
        for (const char* path : {"f/g/notes.txt", "h/notes.txt"}) {
            marked.push_back(tree.path(path));
            items.push_back(marked_file(tree.path(path), {tree.path("e/notes.txt")}, true));
        }

        const ActionResult result = run_action(action, items);

        EXPECT_EQ(result.successful, marked);
        EXPECT_TRUE(result.failed.empty()) << result.failed.front().first << ": " << result.failed.front().second;
        for (const std::string& path : marked) EXPECT_FALSE(fs::exists(path)) << path;
        EXPECT_EQ(tree.read("a/song.mp3"), "la la la");
        EXPECT_EQ(tree.read("e/notes.txt"), "remember");
        fs::remove_all(home_trash());
    }
}

#ifdef TWINSWEEP_TEST_FUSE
// A FUSE file system that refuses RENAME_NOREPLACE with EINVAL: each action
// still works there, the trash being the volume trash at its top.
TEST(NoReplaceMissing, EveryActionWorksOnSuchAFileSystem) {
    TempTree tree("backing/\nmount/\n");
    const FuseMount mount(TWINSWEEP_TEST_FUSE, tree.path("backing"), tree.path("mount"));
    const std::string trash = tree.path("backing/.Trash-" + std::to_string(::geteuid()));
    for (const Action action : every_action) {
        SCOPED_TRACE(action_name(action));
        const std::string folder = mount.path() + "/" + std::string(action_name(action));
        fs::create_directories(folder + "/kept");
        fs::create_directories(mount.path() + "/moved");
        std::ofstream(folder + "/file.txt") << "twin";
        std::ofstream(folder + "/kept/file.txt") << "twin";
        const FileItem item = marked_file(folder + "/file.txt", {folder + "/kept/file.txt"}, true);

        const ActionResult result = run_action(action, {item}, mount.path() + "/moved");

        EXPECT_EQ(result.successful, std::vector<std::string>{item.path});
        EXPECT_TRUE(result.failed.empty()) << result.failed.front().second;
        // Nothing is left behind in the folder, under any name.
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"kept"});
        EXPECT_EQ(read_file(folder + "/kept/file.txt"), "twin");
        if (action == Action::trash) {
            EXPECT_EQ(read_file(trash + "/files/file.txt"), "twin");
            EXPECT_NE(read_file(trash + "/info/file.txt.trashinfo").find("\nPath=trash/file.txt\n"), std::string::npos);
        } else if (action == Action::move) {
            EXPECT_EQ(read_file(mount.path() + "/moved/file.txt"), "twin");
        }
    }
}
#else
TEST(NoReplaceMissing, EveryActionWorksOnSuchAFileSystem) {
    GTEST_SKIP() << "libfuse3 was not found when the build was configured: the test file system was not built";
}
#endif

// What a path names that no action may take, and how it is given.
struct Refused {
    std::string what;
    std::string path;  // relative to the tree
    bool bare;         // a plain path string rather than a file object with its stamp
};

// Paths that do not name a regular file are refused by every action, and
// what they name stays as it was.
TEST(NotAFile, EveryActionRefusesIt) {
    const std::vector<Refused> cases = {
        {"a file named with a trailing slash", "dir/file.txt/", true},
        {"a file named with a trailing slash, with its stamp", "dir/file.txt/", false},
        {"a folder", "dir/folder", true},
        {"a FIFO", "dir/fifo", true},
        {"a device node", "dir/device", true},
    };
    std::vector<std::string> taken;  // the cases where an action did not refuse, or touched the entry
    for (const Action action : every_action) {
        for (const auto& [what, relative, bare] : cases) {
            TempTree tree("dir/file.txt = twin\ndir/folder/inside = 1\nkept/file.txt = twin\nmoved/\n");
            ASSERT_EQ(::mkfifo(tree.path("dir/fifo").c_str(), 0644), 0);
            ASSERT_EQ(::mknod(tree.path("dir/device").c_str(), S_IFCHR | 0600, ::makedev(1, 3)), 0);
            const std::string path = tree.path(relative);
            // What the path names: for "file.txt/", the file itself.
            const std::string entry = path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
            struct stat before {};
            ASSERT_EQ(::lstat(entry.c_str(), &before), 0);
            FileItem item;
            if (bare) {
                item = file_items({path}).front();
            } else {
                item = marked_file(entry, {tree.path("kept/file.txt")}, true);
                item.path = path;
            }

            const ActionResult result = run_action(action, {item}, tree.path("moved"));

            struct stat after {};
            const bool stays = ::lstat(entry.c_str(), &after) == 0 && after.st_ino == before.st_ino &&
                               after.st_mode == before.st_mode && tree.read("dir/folder/inside") == "1";
            if (!result.successful.empty() || result.failed.size() != 1 || !stays ||
                !names_in(tree.path("moved")).empty() || !names_in(home_trash() + "/files").empty()) {
                taken.push_back(std::string(action_name(action)) + ": " + what);
            }
            fs::remove_all(home_trash());
        }
    }
    EXPECT_EQ(taken, std::vector<std::string>{});
}

}  // namespace
}  // namespace tws::test
