// The file scope on real trees: ".." and links are resolved before the check.

#include "shell/file_scope.hpp"

#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

namespace {

using tws::test::TempTree;

TEST(ResolvePath, ResolvesDotsAndLinksOfTheExistingPart) {
    TempTree tree(R"(
        home/docs/a.txt = a
        outside/
        home/out -> ../outside
        home/dangling -> ../nowhere
    )");
    const std::string root = tree.root();
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {root + "/home/docs/a.txt", root + "/home/docs/a.txt"},
        {root + "/home/./docs//a.txt", root + "/home/docs/a.txt"},
        {root + "/home/docs/../docs/new.txt", root + "/home/docs/new.txt"},
        {root + "/home/out/x.txt", root + "/outside/x.txt"},
        {root + "/home/new/deeper/x.txt", root + "/home/new/deeper/x.txt"},
        // ".." after a missing part leads back into existing folders, links included.
        {root + "/home/new/../out/x.txt", root + "/outside/x.txt"},
        {root + "/home/dangling/x.txt", std::nullopt},
        {root + "/home/docs/a.txt/x", std::nullopt},
        {"relative/x.txt", std::nullopt},
        {"", std::nullopt},
        {"/..", "/"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(shell::resolve_path(path), expected) << path;
    }
}

TEST(FileScope, AllowsTreesAndSingleFilesAfterResolving) {
    TempTree tree(R"(
        home/docs/a.txt = a
        home/out -> ../outside
        outside/chosen.csv = x
        outside/other.csv = y
        homeless/x = z
    )");
    shell::FileScope scope;
    scope.allow_tree(tree.path("home"));
    scope.allow_file(tree.path("outside/chosen.csv"));
    const std::pair<std::string, bool> cases[] = {
        {tree.path("home"), true},
        {tree.path("home/docs/a.txt"), true},
        {tree.path("home/new/folder/file.pdf"), true},
        {tree.path("home/out/chosen.csv"), true},  // a link to a chosen file
        {tree.path("outside/chosen.csv"), true},
        {tree.path("outside/other.csv"), false},
        {tree.path("outside"), false},
        {tree.path("home/out/other.csv"), false},
        {tree.path("home/../outside/other.csv"), false},
        {tree.path("homeless/x"), false},  // shares the prefix "home" only
        {"home/docs/a.txt", false},
    };
    for (const auto& [path, allowed] : cases) {
        EXPECT_EQ(scope.allows(path), allowed) << path;
    }
    EXPECT_EQ(shell::scope_error_text("/etc/x"), "path not allowed: /etc/x");
}

}  // namespace
