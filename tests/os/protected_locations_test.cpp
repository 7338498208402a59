// The rules that hold on every platform: version-control stores and the
// folders a person protects, judged on real files in a temporary tree.

#include "os/protected_locations.hpp"
#include "protection_cases.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

namespace tws::os {
namespace {

using test::expect_reasons;
using test::ProtectionCase;
using tws::test::TempTree;

TEST(ProtectedLocations, RepositoryStoresAtAnyDepthAndTheFoldersAPersonProtects) {
    TempTree tree(R"(
        proj/.git/objects/ab/cdef = 1
        proj/.GIT/HEAD = 1
        proj/src/.hg/store/data = 1
        deep/a/b/.svn/pristine/x = 1
        deep/.bzr/repository/y = 1
        wt/.git = gitdir: elsewhere
        proj/.gitignore = 1
        proj/git/objects/z = 1
        proj/src/main.c = 1
        keep/a.jpg = 1
        keep/sub/b.jpg = 1
        keeper/c.jpg = 1
        keep/.git/d = 1
    )");
    const ProtectedLocations rules(nullptr, {tree.path("keep")});
    const ProtectionCase cases[] = {
        {"proj/.git/objects/ab/cdef", "repository"},
        {"proj/.GIT/HEAD", "repository"},
        {"proj/src/.hg/store/data", "repository"},
        {"deep/a/b/.svn/pristine/x", "repository"},
        {"deep/.bzr/repository/y", "repository"},
        {"wt/.git", "repository"},
        {"proj/.gitignore", ""},
        {"proj/git/objects/z", ""},
        {"proj/src/main.c", ""},
        {"keep/a.jpg", "chosen"},
        {"keep/sub/b.jpg", "chosen"},
        {"keeper/c.jpg", ""},
        // The store rule comes first.
        {"keep/.git/d", "repository"},
    };
    expect_reasons(rules, tree, cases);
}

TEST(ProtectedLocations, AChosenFolderGivenWithDotsOrASlashAtTheEndIsTheSameFolder) {
    TempTree tree("keep/a = 1\nfree/b = 1\n");
    const ProtectedLocations rules(nullptr, {tree.path("free/../keep/"), ""});
    EXPECT_EQ(rules.of_path(tree.path("keep/a")), Protection::chosen);
    EXPECT_EQ(rules.of_path(tree.path("free/b")), Protection::none);
    // A file that does not exist any more is still judged by its path.
    EXPECT_EQ(rules.of_path(tree.path("keep/gone")), Protection::chosen);
}

TEST(ProtectedLocations, AnOpenedFolderIsJudgedOnWhatWasOpened) {
    TempTree tree("keep/a = 1\nfree/b = 1\n");
    const ProtectedLocations rules(nullptr, {tree.path("keep")});
    Folder keep;
    ASSERT_TRUE(keep.open(tree.path("keep")));
    Folder free;
    ASSERT_TRUE(free.open(tree.path("free")));
    EXPECT_EQ(rules.of_entry(keep, "a", tree.path("keep/a")), Protection::chosen);
    EXPECT_EQ(rules.of_entry(free, "b", tree.path("free/b")), Protection::none);
    // The descriptor holds a protected folder, whatever path came with it.
    EXPECT_EQ(rules.of_entry(keep, "a", tree.path("free/a")), Protection::chosen);
    // And the path given is a protected one, whatever folder was opened.
    EXPECT_EQ(rules.of_entry(free, "b", tree.path("keep/b")), Protection::chosen);
}

}  // namespace
}  // namespace tws::os
