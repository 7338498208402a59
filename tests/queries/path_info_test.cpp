/*
 * Checks what get_path_info answers for trees built on disk: whether a path is a folder, and the
 * total size of the regular files it stands for. info_of passes a cancel flag that stays false and
 * unwraps the outer layer of the answer, so the tests see either a PathInfo or nothing for a
 * missing path.
 */
#include "queries/queries.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>

namespace tws {
namespace {

using test::TempTree;

// A walk that nothing cancels always answers.
std::optional<PathInfo> info_of(const std::string& path) {
    const std::atomic<bool> never{false};
    return *get_path_info(path, never);
}

TEST(PathInfo, SumsTheRegularFilesBelowAFolderWithoutFollowingLinks) {
    TempTree tree(R"(
        data/a = 1234567890
        data/sub/b = 100*x
        data/sub/deeper/c = 5*y
        data/empty =
        data/link-to-file -> sub/b
        data/link-to-folder -> ../outside
        outside/big = 5000*z
        link-to-data -> data
        zero =
    )");
    struct Case {
        std::string path;
        std::optional<PathInfo> expected;
    };
    // data holds 10 + 100 + 5 = 115 bytes. The links inside it add nothing; following
    // link-to-folder would bring in the 5000 bytes of outside/big.
    const std::vector<Case> cases = {
        {tree.path("data"), PathInfo{true, 115}},
        {tree.path("link-to-data"), PathInfo{true, 115}},  // the path itself is followed
        {tree.path("data/sub/"), PathInfo{true, 105}},
        {tree.path("data/link-to-file"), PathInfo{false, 100}},
        {tree.path("zero"), PathInfo{false, 0}},
        {tree.path("data/empty-folder-missing"), std::nullopt},
    };
    for (const auto& [path, expected] : cases) {
        const auto info = info_of(path);
        // Compared as Json, so that a missing answer becomes null and can stand beside a present
        // one.
        EXPECT_EQ(info.has_value() ? Json(*info) : Json(nullptr), expected ? Json(*expected) : Json(nullptr)) << path;
    }
    EXPECT_EQ(Json(*info_of(tree.path("data"))).dump(), R"({"is_dir":true,"size":115})");
}

TEST(PathInfo, LeavesOutWhatCannotBeRead) {
    TempTree tree("top/readable = 12345\ntop/closed/hidden = 1000*x\n");
    ::chmod(tree.path("top/closed").c_str(), 0);  // for the owner too, when not run as root
    test::open_to_others(tree.path("top/readable"));
    const Json seen = test::run_unprivileged([&] {
        const auto info = info_of(tree.path("top"));
        return info ? Json(*info) : Json("no answer");
    });
    // Only the 5 bytes of "12345" count; the 1000 in the closed folder are left out without
    // turning the answer into an error.
    EXPECT_EQ(seen, (Json{{"is_dir", true}, {"size", 5}}));
}

}  // namespace
}  // namespace tws
