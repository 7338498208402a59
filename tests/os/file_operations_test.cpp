// The folder operations of the file actions: what a failure tells the caller.
// Callers act on the condition, never on a system code, and show the message.

#include "os/file_operations.hpp"
#include "support/shm_tree.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

namespace tws::os {
namespace {

using test::TempTree;

Folder opened(const std::string& path) {
    Folder folder;
    EXPECT_TRUE(folder.open(path)) << path;
    return folder;
}

TEST(FolderOperations, FailuresCarryTheConditionTheCallerActsOn) {
    TempTree tree("a = 1\ntaken = 2\nb = 3\n");
    const auto other = test::shm_tree("x/\n");
    const Folder here = opened(tree.root());
    const Folder there = opened(other->path("x"));

    const Status taken = here.rename_no_replace("a", here, "taken");
    ASSERT_FALSE(taken);
    EXPECT_TRUE(taken.error().is(ErrorCondition::name_taken)) << taken.error().message;
    EXPECT_EQ(tree.read("taken"), "2");

    const Status across = here.rename_no_replace("a", there, "a");
    ASSERT_FALSE(across);
    EXPECT_TRUE(across.error().is(ErrorCondition::other_file_system)) << across.error().message;

    // b's metadata handed in for a: a copy of another file than the one described.
    FileStatus b_status;
    ASSERT_TRUE(here.status_of("b", b_status));
    PendingCopy copy;
    FileStatus copied_from;
    const Status swapped = here.copy_file("a", b_status, there, copy, copied_from);
    ASSERT_FALSE(swapped);
    EXPECT_TRUE(swapped.error().is(ErrorCondition::changed_meanwhile)) << swapped.error().message;

    FileStatus missing;
    const Status gone = here.status_of("missing", missing);
    ASSERT_FALSE(gone);
    EXPECT_TRUE(gone.error().is(ErrorCondition::not_found));
    EXPECT_EQ(gone.error().message, "No such file or directory (os error 2)");
}

TEST(FolderOperations, OpensTheFolderThatHoldsAPathsLastComponent) {
    TempTree tree("sub/a = 1\n");
    Folder folder;
    const auto name = folder.open_parent_of(tree.path("sub/a"));
    ASSERT_TRUE(name) << name.error().message;
    EXPECT_EQ(*name, "a");
    FileStatus status;
    EXPECT_TRUE(folder.status_of(*name, status));
    EXPECT_EQ(status.size, 1U);

    // A folder's own entry is not a file to act on.
    for (const std::string& path : {std::string("/"), tree.path("sub/..")}) {
        const auto none = folder.open_parent_of(path);
        ASSERT_FALSE(none) << path;
        EXPECT_EQ(none.error().message, "Is a directory (os error 21)");
    }
}

}  // namespace
}  // namespace tws::os
