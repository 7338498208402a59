// Permanent deletion on real files.

#include "actions/actions.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tws {
namespace {

using test::TempTree;

ActionResult delete_quietly(const std::vector<std::string>& files) {
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    return permanently_delete_files(file_items(files), sink, cancel);
}

TEST(PermanentDelete, RemovesFilesAndReportsEachFailureWithTheOsText) {
    TempTree tree("a = 1\nread-only = 2\nfolder/inner = 3\n");
    ::chmod(tree.path("read-only").c_str(), 0444);
    // Not made canonical: the answer names each path exactly as it was given.
    const std::string roundabout = tree.path("folder/../a");

    const ActionResult result =
        delete_quietly({roundabout, tree.path("read-only"), tree.path("missing"), tree.path("folder"), roundabout});

    EXPECT_EQ(result.successful, (std::vector<std::string>{roundabout, tree.path("read-only")}));
    using Failure = std::pair<std::string, std::string>;
    EXPECT_EQ(result.failed, (std::vector<Failure>{
                                 {tree.path("missing"), "OS Error: No such file or directory (os error 2)"},
                                 {tree.path("folder"), "OS Error: Is a directory (os error 21)"},
                                 {roundabout, "OS Error: No such file or directory (os error 2)"},
                             }));
    EXPECT_FALSE(tree.exists("a"));
    EXPECT_FALSE(tree.exists("read-only"));
    EXPECT_TRUE(tree.exists("folder/inner"));
}

TEST(PermanentDelete, AFileInAFolderWithoutWriteRightsFailsAndTheRestGoesOn) {
    TempTree tree("locked/keep = 1\nopen/gone = 2\n");
    ::chmod(tree.path("open").c_str(), 0777);
    test::open_to_others(tree.path("locked"));
    // Read-only for its owner too, so the test holds when not run as root.
    ::chmod(tree.path("locked").c_str(), 0555);
    const Json seen = test::run_unprivileged([&] {
        return Json(delete_quietly({tree.path("locked/keep"), tree.path("open/gone")}));
    });
    ActionResult expected;
    expected.successful = {tree.path("open/gone")};
    expected.failed = {{tree.path("locked/keep"), "OS Error: Permission denied (os error 13)"}};
    EXPECT_EQ(seen, Json(expected));
    EXPECT_TRUE(tree.exists("locked/keep"));
    EXPECT_FALSE(tree.exists("open/gone"));
}

}  // namespace
}  // namespace tws
