// The loop shared by the file actions: progress, closing event, cancellation.

#include "actions/actions.hpp"
#include "support/file_items.hpp"
#include "support/recording_sink.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

namespace tws {
namespace {

using test::file_items;
using test::RecordingSink;
using test::TempTree;

// Collects the progress numbers in the order sent and checks each event's name on the way. EXPECT
// marks a wrong name but goes on, so comparing the result with a list such as {0, 20, 100} also
// pins how many events there were.
std::vector<double> progress_values(const RecordingSink& sink) {
    std::vector<double> values;
    for (const auto& event : sink.events()) {
        EXPECT_EQ(event.name, "action-progress");
        values.push_back(event.payload["progress"].get<double>());
    }
    return values;
}

// Three paths give four events: one before each path, at 0, 100/3 and 200/3 percent, and a closing
// one at 100. The number counts the paths already dealt with, which is why the first event stands
// at 0.
TEST(FileAction, SendsProgressBeforeEachPathAndClosesWithDone) {
    TempTree tree("a = 1\nb = 2\nc = 3\n");
    const std::vector<std::string> files = {tree.path("a"), tree.path("b"), tree.path("c")};
    RecordingSink sink;
    std::atomic<bool> cancel{false};

    const ActionResult result = permanently_delete_files(file_items(files), sink, cancel);

    EXPECT_EQ(result.successful, files);
    EXPECT_TRUE(result.failed.empty());
    const auto events = sink.events();
    // Ends the test on a wrong count, as the lines below index up to events[3].
    ASSERT_EQ(events.size(), 4U);
    // Comparing the dumped text pins the order of the keys and the 0.0 written with its fraction.
    // Json(files[0]).dump() quotes and escapes the path just as the payload does.
    EXPECT_EQ(events[0].payload.dump(),
              R"({"progress":0.0,"current_file":)" + Json(files[0]).dump() + R"(,"action":"Permanently Deleting..."})");
    EXPECT_DOUBLE_EQ(events[1].payload["progress"].get<double>(), 100.0 / 3);
    EXPECT_DOUBLE_EQ(events[2].payload["progress"].get<double>(), 200.0 / 3);
    EXPECT_EQ(events[2].payload["current_file"], files[2]);
    EXPECT_EQ(events[3].payload.dump(), R"({"progress":100.0,"current_file":"Done","action":"Finished"})");
}

// Each failed path's reason goes out as a code after every other key, in the
// order of "failed", beside the words it always had.
TEST(FileAction, EachFailureCarriesItsCodeAfterTheOtherKeys) {
    TempTree tree("a = 1\nb = 2\nc = 3\nd = 4\nfolder/x = 5\n");
    // A kept of nullopt names no kept copy at all, which is refused with another code than a named
    // copy that cannot be found.
    const auto item = [&](const char* name, FileStamp stamp, std::optional<std::vector<KeptCopy>> kept) {
        return FileItem{.path = tree.path(name),
                        .stamp = std::move(stamp),
                        .kept_copies = std::move(kept),
                        .compare_content = false,
                        .bare = false};
    };
    // The file a holds one byte, not 99, so it is refused for its stamp although its kept copy d
    // is there.
    const FileStamp other_size{.size = 99, .modified = {}, .file_id = {}, .status_changed = {}};
    const struct {
        FileItem item;
        const char* code;
        std::string message;
    } cases[] = {
        {item("a", other_size, std::vector{KeptCopy{tree.path("d"), {}}}), "changed_since_scan",
         "changed since the scan"},
        {item("b", {}, std::nullopt), "no_kept_copy", "not removed: no copy of it would be kept"},
        {item("c", {}, std::vector{KeptCopy{tree.path("gone"), {}}}), "kept_copy_gone",
         "not removed: the copy you keep is gone or changed"},
        {item("folder/", {}, std::nullopt), "not_a_file", "not a regular file"},
        {item("missing", {}, std::nullopt), "failed", "OS Error: " + test::missing_file_text()},
    };
    std::vector<FileItem> items;
    for (const auto& c : cases) items.push_back(c.item);
    RecordingSink sink;
    std::atomic<bool> cancel{false};
    const Json answer = Json(permanently_delete_files(items, sink, cancel));
    std::vector<std::string> keys;
    for (const auto& [key, value] : answer.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"successful", "failed", "failed_codes"}));
    // One failure for each case, in the order the items were passed; the loop below indexes both
    // lists by the same i.
    ASSERT_EQ(answer["failed"].size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(answer["failed"][i], Json::array({cases[i].item.path, cases[i].message})) << cases[i].code;
        EXPECT_EQ(answer["failed_codes"][i], cases[i].code);
    }
    // A refusal has to come before the deletion, so the refused files are still on disk.
    EXPECT_TRUE(tree.exists("a") && tree.exists("b") && tree.exists("c"));
}

TEST(FileAction, EmptyListSendsOnlyTheClosingEvent) {
    RecordingSink sink;
    std::atomic<bool> cancel{false};
    const ActionResult result = delete_files({}, sink, cancel);
    // The three lists are present even when empty, so a reader of the answer need not test for the
    // keys.
    EXPECT_EQ(Json(result).dump(), R"({"successful":[],"failed":[],"failed_codes":[]})");
    EXPECT_EQ(progress_values(sink), std::vector<double>{100});
}

TEST(FileAction, CancelDuringTheSecondPathStopsBeforeTheThird) {
    TempTree tree("1 = x\n2 = x\n3 = x\n4 = x\n5 = x\n");
    std::vector<std::string> files;
    for (const char* name : {"1", "2", "3", "4", "5"}) files.push_back(tree.path(name));
    std::atomic<bool> cancel{false};
    // Set while the second path is announced, as cancel_action would be.
    RecordingSink sink([&](const test::RecordedEvent& event) {
        // Runs while the event at 20 percent is being sent, before the second file is removed.
        if (event.payload["current_file"] == files[1]) cancel.store(true);
    });

    const ActionResult result = permanently_delete_files(file_items(files), sink, cancel);

    // The path already announced is still carried out; the flag only keeps the next one from
    // starting. So two of five paths have a result.
    EXPECT_EQ(result.successful.size() + result.failed.size(), 2U);
    // Five paths make steps of 20. After the second comes the closing event, at 100 even though
    // three paths were left out.
    EXPECT_EQ(progress_values(sink), (std::vector<double>{0, 20, 100}));
    EXPECT_FALSE(tree.exists("2"));
    EXPECT_TRUE(tree.exists("3"));
    EXPECT_TRUE(tree.exists("5"));
}

// The flag is already true when the action starts, yet both files go and the progress runs 0, 50,
// 100: only a cancellation set while the action runs counts.
TEST(FileAction, CancellationSentBeforeTheStartHasNoEffect) {
    TempTree tree("a = 1\nb = 2\n");
    RecordingSink sink;
    std::atomic<bool> cancel{true};
    const ActionResult result = permanently_delete_files(file_items({tree.path("a"), tree.path("b")}), sink, cancel);
    EXPECT_EQ(result.successful.size(), 2U);
    EXPECT_EQ(progress_values(sink), (std::vector<double>{0, 50, 100}));
}

}  // namespace
}  // namespace tws
