// Permanent deletion on real files.

#include "actions/actions.hpp"
#include "support/file_items.hpp"
#include "support/platform.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tws {
namespace {

using test::file_items;
using test::TempTree;

ActionResult delete_quietly(const std::vector<std::string>& files) {
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    return permanently_delete_files(file_items(files), sink, cancel);
}

TEST(PermanentDelete, RemovesFilesAndReportsEachFailureWithTheOsText) {
    TempTree tree("a = 1\nread-only = 2\nfolder/inner = 3\n");
    test::platform::make_read_only(tree.path("read-only"));
    // Not made canonical: the answer names each path exactly as it was given.
    const std::string roundabout = tree.path("folder/../a");

    // The same path is given twice: the first removes the file, so the second must fail as
    // missing.
    const ActionResult result =
        delete_quietly({roundabout, tree.path("read-only"), tree.path("missing"), tree.path("folder"), roundabout});

    using Failure = std::pair<std::string, std::string>;
    std::vector<std::string> successful{roundabout};
    std::vector<Failure> failed{
        {tree.path("missing"), "OS Error: " + test::missing_file_text()},
        {tree.path("folder"), "not a regular file"},
        {roundabout, "OS Error: " + test::missing_file_text()},
    };
    // Where read-only files can be deleted, the file joins the successes; elsewhere its failure
    // goes to the front, since it precedes the missing path in the request and the answer keeps
    // the request's order.
    if (test::platform::read_only_files_delete) {
        successful.push_back(tree.path("read-only"));
    } else {
        failed.insert(failed.begin(), {tree.path("read-only"), "OS Error: " + test::platform::access_denied_text()});
    }
    EXPECT_EQ(result.successful, successful);
    EXPECT_EQ(result.failed, failed);
    EXPECT_FALSE(tree.exists("a"));
    EXPECT_EQ(tree.exists("read-only"), !test::platform::read_only_files_delete);
    // The folder itself was on the list: it must be refused with its contents untouched.
    EXPECT_TRUE(tree.exists("folder/inner"));
}

// Removing a file takes write rights on its folder, not on the file, so mode 0555 on one folder
// keeps its file while the file in the 0777 folder can go.
TEST(PermanentDelete, AFileInAFolderWithoutWriteRightsFailsAndTheRestGoesOn) {
    TempTree tree("locked/keep = 1\nopen/gone = 2\n");
    ::chmod(tree.path("open").c_str(), 0777);
    test::open_to_others(tree.path("locked"));
    // Read-only for its owner too, so the test holds when not run as root.
    ::chmod(tree.path("locked").c_str(), 0555);
    // Root is not held back by permission bits, so the deletion must run unprivileged for the
    // refusal to appear; the result comes back as JSON and is compared in that form.
    const Json seen = test::run_unprivileged([&] {
        return Json(delete_quietly({tree.path("locked/keep"), tree.path("open/gone")}));
    });
    ActionResult expected;
    expected.successful = {tree.path("open/gone")};
    expected.fail(tree.path("locked/keep"), Error{"OS Error: Permission denied (os error 13)"});
    EXPECT_EQ(seen, Json(expected));
    EXPECT_TRUE(tree.exists("locked/keep"));
    EXPECT_FALSE(tree.exists("open/gone"));
}

}  // namespace
}  // namespace tws
