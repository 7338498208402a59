// What a start was asked to open, sorted for the page: folders and files
// (links followed) to list, in their order; everything else to report.

#include "host/opened_paths.hpp"

#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(OpenedPaths, ListsFoldersAndFilesInOrderAndReportsTheRest) {
    tws::test::TempTree tree;
    tree.write("photos/a.jpg", "a");
    tree.write("notes.txt", "n");
    tree.symlink("link-to-photos", "photos");
    tree.symlink("dangling", "gone");
    ASSERT_EQ(::mkfifo(tree.path("pipe").c_str(), 0600), 0);

    shell::OpenedTargets targets;
    targets.paths = {tree.path("notes.txt"), tree.path("missing"), tree.path("photos"),
                     tree.path("pipe"),      "/dev/null",          tree.path("link-to-photos"),
                     tree.path("dangling"),  tree.path("bad-\xff")};
    targets.others = {"sftp://host/share", ""};
    const tws::Json payload = tws::open_paths_payload(targets);

    EXPECT_EQ(payload["paths"],
              tws::Json::array({tree.path("notes.txt"), tree.path("photos"), tree.path("link-to-photos")}));
    EXPECT_EQ(payload["unusable"],
              tws::Json::array({tree.path("missing"), tree.path("pipe"), "/dev/null", tree.path("dangling"),
                                tree.path("bad-\xef\xbf\xbd"), "sftp://host/share", ""}));
    EXPECT_EQ(payload.begin().key(), "paths");  // the keys' order the page reads
}

}  // namespace
