#include "collect_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace tws::test {
namespace {

// Paths are kept as a folder shared by the files added from it in a row and a
// name; each comes back exactly as added.
TEST(CollectedFiles, PathsComeBackAsAdded) {
    const std::vector<std::string> paths{"/d/a.txt",   "/d/b", "/e/a.txt", "/d/c",     "a.txt",
                                         "/root-file", "/d/",  "/d/e/f",   "/d/a.txt", "rel/x"};
    scan::CollectedFiles files;
    for (const auto& path : paths) files.add(path);
    ASSERT_EQ(files.size(), paths.size());
    std::string buffer;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(files[i], paths[i]);
        EXPECT_EQ(files.path(i, buffer), paths[i]);
        EXPECT_EQ(files.name(i), paths[i].substr(paths[i].rfind('/') + 1)) << paths[i];
    }
}

TEST(Collect, DepthAndExtensionFilter) {
    TempTree tree(R"(
        photo.jpg = 1
        photo.JPEG = 1
        shot.Jpg = 1
        README = 1
        sub/deep.jpg = 1
        sub/more/deeper.txt = 1
    )");
    const std::string dotted = platform::name_ending_in_a_dot;
    tree.write(dotted, "1");
    struct Case {
        std::string depth;
        std::vector<std::string> extensions;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"all", {}, {"README", dotted, "photo.JPEG", "photo.jpg", "shot.Jpg", "sub/deep.jpg", "sub/more/deeper.txt"}},
        {"top", {}, {"README", dotted, "photo.JPEG", "photo.jpg", "shot.Jpg"}},
        {"all", {"JPG"}, {"photo.jpg", "shot.Jpg", "sub/deep.jpg"}},
        {"top", {"jpg", "Jpg", "txt"}, {"photo.jpg", "shot.Jpg"}},
        {"all", {".jpg"}, {}},
        // For a walked file a missing extension is the empty text.
        {"all", {""}, {"README", dotted}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sorted(collected(tree, {""}, c.depth, c.extensions)), c.expected)
            << c.depth << " / " << ::testing::PrintToString(c.extensions);
    }
}

TEST(Collect, RootsThatAreFilesOrNothing) {
    const TempTree tree("a.txt = 1\nREADME = 1\nends. = 1\n");
    EXPECT_EQ(collected(tree, {"a.txt"}, "all", {"jpg"}), std::vector<std::string>{});
    EXPECT_EQ(collected(tree, {"a.txt"}, "top", {"TXT"}), std::vector<std::string>{"a.txt"});
    // A root needs a real extension; one ending in a dot has the empty one.
    EXPECT_EQ(collected(tree, {"README", "ends."}, "all", {""}), std::vector<std::string>{"ends."});
    EXPECT_EQ(collected(tree, {"missing", "all", std::string("a.txt\0x", 7)}), std::vector<std::string>{});
    // A missing root that holds U+FFFD was a name that is not valid UTF-8,
    // converted on its way here: the person is told why it was not scanned.
    const Collected lossy = collect(tree, {"missing", "lost\xEF\xBF\xBD.txt"});
    EXPECT_EQ(lossy.files, std::vector<std::string>{});
    EXPECT_EQ(lossy.skipped, std::vector<std::string>{"lost\xEF\xBF\xBD.txt: name is not valid UTF-8"});
}

TEST(Collect, LinksAreNeverCollectedButARootFolderLinkIsWalked) {
    const TempTree tree(R"(
        outside/target.txt = 1
        outside/folder/inner.txt = 1
        in/own.txt = 1
        in/file-link -> ../outside/target.txt
        in/folder-link -> ../outside/folder
        in/dangling -> ../outside/nothing
        root-link -> in
        file-link -> outside/target.txt
        dangling -> outside/nothing
    )");
    struct Case {
        std::vector<std::string> roots;
        Collected expected;
    };
    const std::vector<Case> cases{
        // Links met in a walk are passed over without a word.
        {{"in"}, {{"in/own.txt"}, {}}},
        {{"in/"}, {{"in/own.txt"}, {}}},
        {{"root-link"}, {{"root-link/own.txt"}, {}}},
        // A link named as a file is not a copy either; it is listed as skipped.
        {{"file-link", "outside/target.txt"}, {{"outside/target.txt"}, {"file-link: symbolic link"}}},
        {{"dangling"}, {{}, {}}},
    };
    for (const auto& c : cases) {
        const Collected got = collect(tree, c.roots);
        EXPECT_EQ(sorted(got.files), c.expected.files) << ::testing::PrintToString(c.roots);
        EXPECT_EQ(got.skipped, c.expected.skipped) << ::testing::PrintToString(c.roots);
    }
}

TEST(Collect, FolderThatVanishesDuringTheWalkIsListed) {
    const TempTree tree("gone/sub/a.txt = 1\ngone/b.txt = 1\n");
    // "gone" is listed, then removed just before the walk enters it.
    ScanSeams seams;
    seams.before_entering_folder = [&](std::string_view folder) {
        if (folder == tree.path("gone")) std::filesystem::remove_all(platform::fs_path(std::string(folder)));
    };
    const Collected got = collect(tree, {""}, "all", {}, seams);
    EXPECT_EQ(got.files, std::vector<std::string>{});
    EXPECT_EQ(got.skipped, std::vector<std::string>{"gone: vanished during the scan"});
}

}  // namespace
}  // namespace tws::test
