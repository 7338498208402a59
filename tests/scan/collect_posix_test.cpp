// The collection on what only Linux has: the freedesktop.org trash folders,
// FIFOs, the kernel's pseudo file systems and folders that permission bits
// close to another user.

#include "collect_fixture.hpp"
#include "support/scoped_env.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

namespace tws::test {
namespace {

TEST(Collect, TrashFoldersAreNeverCollected) {
    const TempTree tree(R"(
        data/Trash/files/thrown.txt = 1
        data/Trash/info/thrown.txt.trashinfo = 1
        data/kept.txt = 1
        vol/.Trash-1000/files/a.txt = 1
        vol/.Trash/1000/files/b.txt = 1
        vol/.Trash/0/c.txt = 1
        vol/deep/er/.Trash-0/files/d.txt = 1
        vol/.Trash-me/e.txt = 1
        vol/Trash/f.txt = 1
        vol/.Trash-12a/g.txt = 1
        vol/own.txt = 1
        trash-link -> vol/.Trash-1000
        volume-trash-link -> vol/.Trash
    )");
    // The home trash is where XDG_DATA_HOME says, here inside the tree.
    const ScopedEnv data_home("XDG_DATA_HOME", tree.path("data"));
    struct Case {
        std::vector<std::string> roots;
        Collected expected;
    };
    const std::vector<Case> cases{
        {{""},
         {{"data/kept.txt", "vol/.Trash-12a/g.txt", "vol/.Trash-me/e.txt", "vol/Trash/f.txt", "vol/own.txt"}, {}}},
        {{"data"}, {{"data/kept.txt"}, {}}},
        // .Trash itself is an ordinary folder; the user folders in it are trash.
        {{"vol/.Trash"}, {{}, {}}},
        {{"volume-trash-link"}, {{}, {}}},
        // A trash folder given as a root, or a root inside one, says why it yields nothing.
        {{"data/Trash", "vol/own.txt"}, {{"vol/own.txt"}, {"data/Trash: trash folder"}}},
        {{"data/Trash/files"}, {{}, {"data/Trash/files: trash folder"}}},
        {{"vol/.Trash/1000/files/b.txt"}, {{}, {"vol/.Trash/1000/files/b.txt: trash folder"}}},
        {{"vol/deep/er/.Trash-0"}, {{}, {"vol/deep/er/.Trash-0: trash folder"}}},
        {{"trash-link"}, {{}, {"trash-link: trash folder"}}},
    };
    for (const auto& c : cases) {
        const Collected got = collect(tree, c.roots);
        EXPECT_EQ(sorted(got.files), c.expected.files) << ::testing::PrintToString(c.roots);
        EXPECT_EQ(got.skipped, c.expected.skipped) << ::testing::PrintToString(c.roots);
    }
}

TEST(Collect, HomeTrashWithoutXdgDataHomeIsUnderHome) {
    const TempTree tree(R"(
        home/.local/share/Trash/files/thrown.txt = 1
        home/kept.txt = 1
    )");
    const ScopedEnv home("HOME", tree.path("home"));
    // A relative XDG_DATA_HOME is ignored, as if it were not set.
    for (const char* data_home : {static_cast<const char*>(nullptr), "relative/share"}) {
        const ScopedEnv xdg("XDG_DATA_HOME", data_home ? std::optional<std::string>(data_home) : std::nullopt);
        EXPECT_EQ(collected(tree, {"home"}), std::vector<std::string>{"home/kept.txt"})
            << (data_home ? data_home : "unset");
    }
}

TEST(Collect, OnlyRegularFilesAreTaken) {
    TempTree tree("plain.txt = 1\n");
    ASSERT_EQ(::mkfifo(tree.path("pipe").c_str(), 0644), 0);
    EXPECT_EQ(collected(tree, {""}), std::vector<std::string>{"plain.txt"});
    EXPECT_EQ(collected(tree, {"pipe"}), std::vector<std::string>{});
    // Files of pseudo file systems state sizes that are not their content,
    // whether named as a root, walked into or reached through a link.
    tree.symlink("kernel-link", "/proc/self/status");
    EXPECT_EQ(collected(tree, {"/proc/self", "/proc/self/status", "/sys/kernel", "kernel-link", ""}),
              std::vector<std::string>{"plain.txt"});
}

TEST(Collect, UnreadableFolderDropsOnlyItselfAndIsListed) {
    const TempTree tree("top.txt = 1\nlocked/hidden.txt = 1\nlist-only/named.txt = 1\nopen/seen.txt = 1\n");
    open_to_others(tree.root());
    ASSERT_EQ(::chmod(tree.path("locked").c_str(), 0), 0);
    // Names can be listed, but nothing about the files can be read.
    ASSERT_EQ(::chmod(tree.path("list-only").c_str(), 0444), 0);
    const Json seen = run_unprivileged([&] {
        const Collected below = collect(tree, {""});
        // The same folder named as a root.
        const Collected root = collect(tree, {"locked"});
        return Json{{"files", sorted(below.files)},
                    {"skipped", sorted(below.skipped)},
                    {"root files", root.files},
                    {"root skipped", root.skipped}};
    });
    EXPECT_EQ(seen, (Json{{"files", {"open/seen.txt", "top.txt"}},
                          {"skipped", {"list-only/named.txt: permission denied", "locked: permission denied"}},
                          {"root files", Json::array()},
                          {"root skipped", Json::array({"locked: permission denied"})}}));
}

}  // namespace
}  // namespace tws::test
