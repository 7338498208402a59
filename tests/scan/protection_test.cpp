// The scan's protection stage: protected copies are found and shown, carry
// their reason in the records and batches, and count nothing as reclaimable.

#include "scan/protection.hpp"
#include "scan_fixture.hpp"

#include <gtest/gtest.h>

namespace tws::test {
namespace {

// The rules without the running system's own folders, so a case shows only
// what its tree holds.
ScanSeams without_system() {
    ScanSeams seams;
    seams.system_locations = [] { return std::shared_ptr<const os::SystemLocations>(); };
    return seams;
}

// Each group as "relative path: reason" lines and its reclaimable bytes.
std::vector<std::pair<std::vector<std::string>, std::uint64_t>> reasons(const TempTree& tree, const Json& groups) {
    std::vector<std::pair<std::vector<std::string>, std::uint64_t>> found;
    for (const auto& group : groups) {
        std::vector<std::string> files;
        for (const auto& file : group["files"]) {
            const Json& reason = file["protected"];
            files.push_back(relative(tree, file["full_path"].get<std::string>()) + ": " +
                            (reason.is_null() ? "-" : reason.get<std::string>()));
        }
        found.emplace_back(std::move(files), group["total_size"].get<std::uint64_t>());
    }
    return found;
}

TEST(ScanProtection, ProtectedCopiesAreShownAndFreeNothing) {
    TempTree tree(R"(
        keep/one/photo.jpg = 3000*a
        keep/two/again.jpg = 3000*a
        work/photo.jpg = 3000*a
        repo/.git/objects/aa/blob = 2000*b
        clone/.git/objects/aa/blob = 2000*b
        free/a.txt = 1000*c
        free/b.txt = 1000*c
    )");
    // One root for each copy: the order of a group is the order met.
    ScanRequest request =
        request_for({tree.path("keep/one"), tree.path("keep/two"), tree.path("work"), tree.path("repo"),
                     tree.path("clone"), tree.path("free/a.txt"), tree.path("free/b.txt")});
    request.protected_paths = {tree.path("keep")};
    RecordingSink events;
    const ScanResult result = run_scan(request, events, without_system());

    // The copy in work/ may go while the two in keep/ stay; both store
    // objects stay, so their group frees nothing and sorts last.
    const decltype(reasons(tree, {})) expected{
        {{"keep/one/photo.jpg: chosen", "keep/two/again.jpg: chosen", "work/photo.jpg: -"}, 3000},
        {{"free/a.txt: -", "free/b.txt: -"}, 1000},
        {{"repo/.git/objects/aa/blob: repository", "clone/.git/objects/aa/blob: repository"}, 0},
    };
    EXPECT_EQ(reasons(tree, Json(result)["groups"]), expected);
    EXPECT_EQ(result.groups.back().formatted_total_size, "0 Bytes");

    // The batches carry the same records.
    Json streamed = Json::array();
    for (const auto& batch : payloads(events, "duplicates-batch")) {
        for (const auto& group : batch) streamed.push_back(group);
    }
    std::sort(streamed.begin(), streamed.end(),
              [](const Json& a, const Json& b) { return a["total_size"] > b["total_size"]; });
    EXPECT_EQ(reasons(tree, streamed), expected);
}

TEST(ScanProtection, WithoutTheStageNothingIsMarked) {
    TempTree tree("keep/a = 3000*a\nwork/a = 3000*a\n");
    ScanRequest request = request_for({tree.root()});
    request.protected_paths = {tree.path("keep")};
    ScanSeams seams = without_system();
    seams.without_protection = true;
    NullEventSink events;
    const ScanResult result = run_scan(request, events, seams);
    ASSERT_EQ(result.groups.size(), 1U);
    EXPECT_EQ(result.groups[0].total_size, 3000U);
    for (const auto& file : result.groups[0].files) EXPECT_EQ(file.protection, os::Protection::none);
}

TEST(ScanProtection, ReclaimableBytesKeepAProtectedCopy) {
    const auto file = [](std::uint64_t size, os::Protection protection) {
        DuplicateFile record;
        record.size = size;
        record.protection = protection;
        return record;
    };
    constexpr auto none = os::Protection::none;
    constexpr auto chosen = os::Protection::chosen;
    const struct {
        std::vector<DuplicateFile> files;
        std::uint64_t own_total;
        std::uint64_t expected;
    } cases[] = {
        {{file(10, none), file(10, none), file(10, none)}, 20, 20},
        {{file(10, chosen), file(10, none), file(10, none)}, 20, 20},
        {{file(10, chosen), file(10, chosen), file(10, none)}, 20, 10},
        {{file(10, chosen), file(10, chosen)}, 10, 0},
        // Name-only groups differ in size: every unprotected copy may go.
        {{file(5, none), file(30, chosen), file(7, none)}, 12, 12},
        {{file(5, chosen), file(30, none), file(7, none)}, 12, 37},
    };
    for (const auto& c : cases) {
        DuplicateGroup group;
        group.files = c.files;
        group.total_size = c.own_total;
        EXPECT_EQ(scan::reclaimable_bytes(group), c.expected) << Json(group).dump();
    }
}

}  // namespace
}  // namespace tws::test
