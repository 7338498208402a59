// Moving to the trash: into the private XDG_DATA_HOME set up by the test main.

#include "actions/actions.hpp"
#include "support/shm_tree.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tws {
namespace {

using test::TempTree;

std::string trash_folder() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash"; }

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Trash, MovesFilesAndFoldersToTheTrashWithRestoreInformation) {
    TempTree tree("twinsweep-trash-file.txt = keep me\ntwinsweep-trash-folder/inner = 1\n");
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    const std::vector<std::string> files = {tree.path("twinsweep-trash-file.txt"), tree.path("twinsweep-trash-folder")};

    const ActionResult result = delete_files(file_items(files), sink, cancel);

    EXPECT_EQ(result.successful, files);
    EXPECT_TRUE(result.failed.empty());
    EXPECT_FALSE(tree.exists("twinsweep-trash-file.txt"));
    EXPECT_FALSE(tree.exists("twinsweep-trash-folder"));
    EXPECT_EQ(read_text(trash_folder() + "/files/twinsweep-trash-file.txt"), "keep me");
    EXPECT_EQ(read_text(trash_folder() + "/files/twinsweep-trash-folder/inner"), "1");
    const std::string info = read_text(trash_folder() + "/info/twinsweep-trash-file.txt.trashinfo");
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos);
    EXPECT_NE(info.find("Path=" + tree.path("twinsweep-trash-file.txt")), std::string::npos) << info;
    EXPECT_NE(info.find("DeletionDate="), std::string::npos);
}

TEST(Trash, AMissingPathFailsWithTheReasonAndThePath) {
    TempTree tree;
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    const std::string missing = tree.path("missing.txt");
    const ActionResult result = delete_files(file_items({missing}), sink, cancel);
    ASSERT_EQ(result.failed.size(), 1U);
    const std::string& message = result.failed[0].second;
    EXPECT_TRUE(message.starts_with("Failed to move to trash: ")) << message;
    EXPECT_NE(message.find(missing), std::string::npos) << message;
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
}

TEST(Trash, AFileNoTrashCanTakeIsLeftInPlace) {
    // /dev/shm is another file system than the home trash, so GIO looks for
    // a trash at its top; a plain file where that folder would be blocks it.
    const std::string blocker = "/dev/shm/.Trash-" + std::to_string(::getuid());
    struct stat existing {};
    if (::lstat("/dev/shm/.Trash", &existing) == 0 || ::lstat(blocker.c_str(), &existing) == 0) {
        GTEST_SKIP() << "a trash folder already exists on /dev/shm";
    }
    { std::ofstream(blocker) << "not a folder"; }
    const auto tree = test::shm_tree("keep.txt = still here\n");
    const std::string file = tree->path("keep.txt");

    NullEventSink sink;
    std::atomic<bool> cancel{false};
    const ActionResult result = delete_files(file_items({file}), sink, cancel);

    ::unlink(blocker.c_str());
    ASSERT_EQ(result.failed.size(), 1U);
    EXPECT_TRUE(result.failed[0].second.starts_with("Failed to move to trash: ")) << result.failed[0].second;
    EXPECT_NE(result.failed[0].second.find(file), std::string::npos) << result.failed[0].second;
    EXPECT_EQ(tree->read("keep.txt"), "still here");
}

}  // namespace
}  // namespace tws
