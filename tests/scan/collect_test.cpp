#include "scan/collect.hpp"
#include "scan_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace tws::test {
namespace {

struct Collected {
    std::vector<std::string> files;
    std::vector<std::string> skipped;  // "relative path: reason"
};

Collected collect(const TempTree& tree, const std::vector<std::string>& roots, const std::string& depth = "all",
                  const std::vector<std::string>& extensions = {}, const ScanSeams& seams = {}) {
    std::vector<std::string> paths;
    for (const auto& root : roots) paths.push_back(!root.empty() && root.front() == '/' ? root : tree.path(root));
    NullEventSink events;
    scan::Progress progress(events, &std::chrono::steady_clock::now);
    const auto collection = scan::collect_files(request_for(paths, "deep", depth, extensions), progress, seams);
    Collected result;
    for (std::size_t i = 0; i < collection.files.size(); ++i) {
        result.files.push_back(relative(tree, std::string(collection.files[i])));
    }
    result.skipped = skipped_with_reasons(tree, collection.skipped);
    return result;
}

std::vector<std::string> collected(const TempTree& tree, const std::vector<std::string>& roots,
                                   const std::string& depth = "all", const std::vector<std::string>& extensions = {}) {
    return collect(tree, roots, depth, extensions).files;
}

// Sets (or, given nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

std::vector<std::string> sorted(std::vector<std::string> list) {
    std::sort(list.begin(), list.end());
    return list;
}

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
    const TempTree tree(R"(
        photo.jpg = 1
        photo.JPEG = 1
        shot.Jpg = 1
        README = 1
        ends. = 1
        sub/deep.jpg = 1
        sub/more/deeper.txt = 1
    )");
    struct Case {
        std::string depth;
        std::vector<std::string> extensions;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"all", {}, {"README", "ends.", "photo.JPEG", "photo.jpg", "shot.Jpg", "sub/deep.jpg", "sub/more/deeper.txt"}},
        {"top", {}, {"README", "ends.", "photo.JPEG", "photo.jpg", "shot.Jpg"}},
        {"all", {"JPG"}, {"photo.jpg", "shot.Jpg", "sub/deep.jpg"}},
        {"top", {"jpg", "Jpg", "txt"}, {"photo.jpg", "shot.Jpg"}},
        {"all", {".jpg"}, {}},
        // For a walked file a missing extension is the empty text.
        {"all", {""}, {"README", "ends."}},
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

TEST(Collect, FolderThatVanishesDuringTheWalkIsListed) {
    const TempTree tree("gone/sub/a.txt = 1\ngone/b.txt = 1\n");
    // "gone" is listed, then removed just before the walk enters it.
    ScanSeams seams;
    seams.before_entering_folder = [&](std::string_view folder) {
        if (folder == tree.path("gone")) std::filesystem::remove_all(folder);
    };
    const Collected got = collect(tree, {""}, "all", {}, seams);
    EXPECT_EQ(got.files, std::vector<std::string>{});
    EXPECT_EQ(got.skipped, std::vector<std::string>{"gone: vanished during the scan"});
}

}  // namespace
}  // namespace tws::test
