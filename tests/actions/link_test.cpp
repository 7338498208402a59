// Replacing marked files by hard links on real files: each path keeps its
// bytes and becomes the kept copy's file; every refusal leaves the marked
// file as it was, with nothing new beside it.

#include "link_fixture.hpp"
#include "support/file_items.hpp"
#include "support/platform.hpp"
#include "support/recording_sink.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace tws {
namespace {

namespace platform = test::platform;
using test::file_items;

// The same bytes that "5000*p" puts into a file of the tree, for comparing contents afterwards.
const std::string photo(5000, 'p');

// Protects the files named guarded.jpg, as the protected locations would.
std::optional<Refusal> guard(const os::Folder&, const std::string& name, const std::string&) {
    // Goes by the name alone, so guarded.jpg is protected in whatever folder it lies; nullopt lets
    // the file through.
    if (name == "guarded.jpg") return Refusal::protected_chosen;
    return std::nullopt;
}

// Three marked files reach the same kept copy by different ways: a directly, b past a copy that is
// gone, c past a protected one. The kept copies are tried in the order the item names them.
TEST(LinkFiles, ReplacesEachMarkedFileByAHardLinkToTheFirstKeptCopyThatCounts) {
    TempTree tree(R"(
        photos/kept.jpg = 5000*p
        photos/a.jpg = 5000*p
        photos/gone.jpg = 5000*p
        backup/b.jpg = 5000*p
        backup/c.jpg = 5000*p
        backup/guarded.jpg = 5000*p
    )");
    const std::string kept = tree.path("photos/kept.jpg");
    const std::string a = tree.path("photos/a.jpg");
    const std::string b = tree.path("backup/b.jpg");
    const std::string c = tree.path("backup/c.jpg");
    const std::vector<FileItem> items = {
        marked_item(a, {kept}),
        // A kept copy that went since the scan does not count; the next one does.
        marked_item(b, {tree.path("photos/gone.jpg"), kept}),
        // Nor does a protected one, as a hard link's target.
        marked_item(c, {tree.path("backup/guarded.jpg"), kept}),
    };
    // Only after the items are made, since marked_item stamps each kept copy and expects to find
    // it.
    tree.remove("photos/gone.jpg");
    test::RecordingSink sink;
    std::atomic<bool> cancel{false};

    // Linking a already moves the status-change time of kept away from the stamp that the items of
    // b and c carry. Both must still accept it, so the action has to tell its own change from a
    // foreign one.
    const ActionResult result = link_files(items, sink, cancel, LinkOptions{LinkMode::hard_link, &guard});

    EXPECT_EQ(result.successful, (std::vector<std::string>{a, b, c}));
    EXPECT_TRUE(result.failed.empty()) << Json(result).dump();
    for (const std::string& path : {a, b, c}) {
        EXPECT_EQ(platform::file_identity(path), platform::file_identity(kept)) << path;
        EXPECT_EQ(LeftAlone::read_file(path), photo) << path;
    }
    // The protected copy was passed over, not linked to kept in its turn.
    EXPECT_NE(platform::file_identity(tree.path("backup/guarded.jpg")), platform::file_identity(kept));
    // The full listing also shows that no temporary stayed behind; gone.jpg is missing because the
    // test removed it.
    EXPECT_EQ(entries_of(tree.path("photos")), (std::vector<std::string>{"a.jpg", "kept.jpg"}));
    EXPECT_EQ(entries_of(tree.path("backup")), (std::vector<std::string>{"b.jpg", "c.jpg", "guarded.jpg"}));
    // Its new names moved the kept copy's status-change time: the list takes that over.
    ASSERT_EQ(result.restamped.size(), 1U);
    // Three links were made to kept, but it is listed once, with the stamp it has after the last
    // of them.
    EXPECT_EQ(result.restamped[0].first, kept);
    EXPECT_EQ(result.restamped[0].second.status_changed, stamp_now(kept).status_changed);

    // The answer: the keys of the other actions, then what the file system
    // freed, then the failures' codes.
    const Json answer = Json(result);
    std::vector<std::string> keys;
    for (const auto& [key, value] : answer.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"successful", "failed", "freed", "failed_codes"}));
    // Only the type is checked, as the amount depends on the file system.
    EXPECT_TRUE(answer["freed"].is_number_unsigned());
    std::vector<std::string> steps;
    for (const auto& event : sink.events()) steps.push_back(event.payload["action"].get<std::string>());
    const std::string label = "Replacing with Hard Links...";
    const std::string verifying(verifying_label);
    // Each file sends two events, the label and then the verifying step, so three files make six
    // before the closing one.
    EXPECT_EQ(steps, (std::vector<std::string>{label, verifying, label, verifying, label, verifying, "Finished"}));
}

// One row for expect_refused. From here on the name hides the Refusal of tws that guard returns,
// so guard has to stand above this struct.
struct Refusal {
    std::string what;
    // Makes the item of tree's marked.jpg (kept.jpg holds the same bytes).
    std::function<FileItem(TempTree&)> item;
    // The whole message expected in the result's failed list, not a part of it.
    std::string failure;
};

// Runs each case in a tree of its own, so that what one case removes or touches cannot reach the
// next. The guard is in force for all of them. other.jpg has the size of marked.jpg but other
// bytes, so only a comparison of the contents tells them apart.
void expect_refused(const std::vector<Refusal>& cases, LinkMode mode) {
    for (const auto& [what, make_item, failure] : cases) {
        SCOPED_TRACE(what);
        TempTree tree("d/marked.jpg = 5000*p\nd/kept.jpg = 5000*p\nd/guarded.jpg = 5000*p\nd/other.jpg = 5000*q\n");
        const FileItem item = make_item(tree);
        // Taken after make_item, so the changes a case makes belong to the state that must be
        // kept, and of item.path, which in one case is guarded.jpg.
        const LeftAlone marked(item.path);

        const ActionResult result = link_quietly({item}, mode, &guard);

        EXPECT_TRUE(result.successful.empty());
        EXPECT_EQ(result.failed, (std::vector<Failure>{{item.path, failure}}));
        marked.expect_unchanged();
        // One case removes the kept copy itself; in the others its bytes must have survived the
        // refusal.
        if (tree.exists("d/kept.jpg")) {
            EXPECT_EQ(tree.read("d/kept.jpg"), photo);
        }
    }
}

// Returns a function because the tree does not exist yet when the cases are listed. An empty list
// gives an item whose list of kept copies is there but empty.
std::function<FileItem(TempTree&)> marked_with(std::vector<std::string> kept) {
    return [kept = std::move(kept)](TempTree& tree) {
        std::vector<std::string> paths;
        for (const std::string& name : kept) paths.push_back(tree.path(name));
        return marked_item(tree.path("d/marked.jpg"), paths);
    };
}

// The last modification time a double holds exactly.
void touch(TempTree& tree, std::string_view name) {
    ASSERT_TRUE(platform::set_times(tree.path(name), 1'600'000'000, 0));
}

TEST(LinkFiles, EachRefusalLeavesTheMarkedFileAsItWas) {
    // Stamps the item first and changes the tree afterwards, so the item carries a stamp that no
    // longer fits, as when a file changes between scan and action.
    const auto kept_then = [](const std::function<void(TempTree&)>& change) {
        return [change](TempTree& tree) {
            FileItem item = marked_with({"d/kept.jpg"})(tree);
            change(tree);
            return item;
        };
    };
    expect_refused(
        {
            {"changed since the scan", kept_then([](TempTree& tree) { touch(tree, "d/marked.jpg"); }),
             "changed since the scan"},
            {"its content differs from the kept copy's", marked_with({"d/other.jpg"}),
             "not linked: its content differs from the copy you keep"},
            {"the kept copy is gone", kept_then([](TempTree& tree) { tree.remove("d/kept.jpg"); }),
             "not linked: the copy you keep is gone or changed"},
            {"the kept copy changed since the scan", kept_then([](TempTree& tree) { touch(tree, "d/kept.jpg"); }),
             "not linked: the copy you keep is gone or changed"},
            {"the kept copy is the marked file under another name",
             [](TempTree& tree) {
                 // Both names are one file before the item is stamped, so the stamps fit and the
                 // contents agree. What is left to refuse is that the kept copy is the marked file
                 // itself.
                 tree.remove("d/kept.jpg");
                 tree.hardlink("d/kept.jpg", "d/marked.jpg");
                 return marked_with({"d/kept.jpg"})(tree);
             },
             "not linked: the copy you keep is gone or changed"},
            {"no kept copy named", marked_with({}), "not linked: it names no copy you keep"},
            {"a bare path", [](TempTree& tree) { return file_items({tree.path("d/marked.jpg")})[0]; },
             "not linked: it names no copy you keep"},
            {"the only kept copy is protected", marked_with({"d/guarded.jpg"}),
             "not linked: the copy you keep is protected (protected: in a folder you protect)"},
            {"the marked file is protected",
             [](TempTree& tree) {
                 // The rename takes the place of the old guarded.jpg. A new marked.jpg is written
                 // only so that marked_with finds a file to stamp; the item is then pointed at
                 // guarded.jpg with a fresh stamp, which leaves the protection as the one reason
                 // to refuse.
                 tree.rename("d/marked.jpg", "d/guarded.jpg");
                 tree.write("d/marked.jpg", photo);
                 FileItem item = marked_with({"d/kept.jpg"})(tree);
                 item.path = tree.path("d/guarded.jpg");
                 item.stamp = stamp_now(item.path);
                 return item;
             },
             "protected: in a folder you protect"},
        },
        LinkMode::hard_link);
}

TEST(LinkFiles, AFolderIsNeverReplaced) {
    TempTree tree("d/kept.jpg = 5000*p\nd/folder/inner = 1\n");
    const std::string folder = tree.path("d/folder");
    // Where the list showed a file, a folder came after the scan.
    const FileItem listed{folder, {}, std::vector{KeptCopy{tree.path("d/kept.jpg"), {}}}};
    // The same folder goes in twice: as a listed file its empty stamp does not fit, and as a bare
    // path it is turned down for not being a regular file.
    const ActionResult result = link_quietly({listed, file_items({folder})[0]});
    EXPECT_EQ(result.failed,
              (std::vector<Failure>{{folder, "changed since the scan"}, {folder, "not a regular file"}}));
    EXPECT_EQ(tree.read("d/folder/inner"), "1");
}

}  // namespace
}  // namespace tws
