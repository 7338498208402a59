// Putting back what a move put into a folder, within one file system, and
// the trash records that go with an entry (restore_posix_test.cpp restores
// across file systems, trash_restore_test.cpp from the desktop's trash).

#include "move_fixture.hpp"
#include "restore_fixture.hpp"
#include "support/platform.hpp"
#include "support/recording_sink.hpp"

#include <gtest/gtest.h>

namespace tws {
namespace {

namespace platform = test::platform;

// One row of the table below. The test runs `meanwhile` on the tree after the move, then restores.
// `failure` is the refusal text expected for the first file and also picks which checks run.
struct MoveCase {
    std::string name;
    std::function<void(TempTree&)> meanwhile;  // between the move and the restore
    std::string failure;                       // "" when the file comes back
};

TEST(RestoreMoved, PutsEachFileBackOrLeavesItWhereTheMoveLeftItWithTheReason) {
    const std::vector<MoveCase> cases = {
        {"nothing happened", [](TempTree&) {}, ""},
        {"its folders were removed",
         [](TempTree& tree) {
             // The move took the only file out of these folders, so the restore has to make both
             // levels again before it can put x.txt back.
             tree.remove("deep/er");
             tree.remove("deep");
         },
         ""},
        {"the original path is taken again", [](TempTree& tree) { tree.write("deep/er/x.txt", "new"); },
         std::string(refusal_text(Refusal::restore_taken))},
        {"the moved file was replaced",
         [](TempTree& tree) {
             tree.remove("target/x.txt");
             // A file is at the expected path again but with other content, so finding something
             // there is not enough to restore it.
             tree.write("target/x.txt", "other");
         },
         std::string(refusal_text(Refusal::restore_replaced))},
        {"the moved file was removed", [](TempTree& tree) { tree.remove("target/x.txt"); },
         std::string(refusal_text(Refusal::restore_missing))},
        {"a folder is where the moved file was",
         [](TempTree& tree) {
             tree.remove("target/x.txt");
             tree.make_dir("target/x.txt");
         },
         std::string(refusal_text(Refusal::restore_replaced))},
    };
    for (const auto& [name, meanwhile, failure] : cases) {
        SCOPED_TRACE(name);
        // Both files are called x.txt, so in `target` the first keeps its name and the second
        // becomes "x (2).txt". The cases only disturb the first, and the second shows that the
        // rest of the restore goes on.
        TempTree tree("deep/er/x.txt = moved one\nother/x.txt = moved two\ntarget/\n");
        // Bytes and times have to be taken before the move, as nothing is left at these paths
        // afterwards.
        const test::SeenFile first = test::seen(tree.path("deep/er/x.txt"));
        const test::SeenFile second = test::seen(tree.path("other/x.txt"));
        const ActionResult moved = move_quietly({first.path, second.path}, tree.path("target"));
        ASSERT_EQ(moved.successful.size(), 2U);
        meanwhile(tree);

        const ActionResult result = test::restore_quietly(test::restore_items(moved.moved, false));

        // The second file, moved under another name, is back in every case.
        EXPECT_TRUE(test::is_back(second));
        // The second file must be gone from the target too, or a copy left behind would pass
        // unnoticed.
        EXPECT_FALSE(tree.exists("target/x (2).txt"));
        if (failure.empty()) {
            EXPECT_EQ(result.successful, (std::vector<std::string>{first.path, second.path}));
            EXPECT_TRUE(result.failed.empty());
            EXPECT_TRUE(test::is_back(first));
            EXPECT_TRUE(entries_of(tree.path("target")).empty());
        } else {
            EXPECT_EQ(result.successful, std::vector<std::string>{second.path});
            // A refused file is reported once with its reason, and does not keep the one after it
            // from being restored.
            EXPECT_EQ(result.failed, (std::vector<Failure>{{first.path, failure}}));
        }
        // Neither file may be lost here: the newcomer keeps the original path and the moved file
        // stays in the target.
        if (failure == refusal_text(Refusal::restore_taken)) {
            EXPECT_EQ(tree.read("deep/er/x.txt"), "new");
            EXPECT_EQ(tree.read("target/x.txt"), "moved one");
        }
        // Two cases share this refusal text, so the name is needed as well: in the other one
        // target/x.txt is a folder with no content to read.
        if (failure == refusal_text(Refusal::restore_replaced) && name == "the moved file was replaced") {
            EXPECT_EQ(tree.read("target/x.txt"), "other");
        }
    }
}

TEST(RestoreMoved, SendsProgressAndStopsOnCancel) {
    TempTree tree("a/1.txt = 1\na/2.txt = 2\na/3.txt = 3\ntarget/\n");
    const ActionResult moved =
        move_quietly({tree.path("a/1.txt"), tree.path("a/2.txt"), tree.path("a/3.txt")}, tree.path("target"));
    std::atomic<bool> cancel{true};  // cleared as the restore starts
    test::RecordingSink sink([&](const test::RecordedEvent& event) {
        // The flag is set while the second file is being announced. That file is still finished,
        // and the stop comes before the third.
        if (event.payload["current_file"] == tree.path("a/2.txt")) cancel.store(true);
    });

    const ActionResult result = restore_files(test::restore_items(moved.moved, false), sink, cancel);

    EXPECT_EQ(result.successful, (std::vector<std::string>{tree.path("a/1.txt"), tree.path("a/2.txt")}));
    EXPECT_EQ(tree.read("target/3.txt"), "3");
    std::vector<Json> events;
    for (const auto& event : sink.events()) events.push_back(event.payload);
    // Progress counts the files done before the one named: 0 of 3, then 1 of 3, about 33.3. The
    // third is never announced, yet the closing event still says 100. The numbers are compared
    // exactly, so the order of the arithmetic in 1.0 / 3 * 100 matters.
    EXPECT_EQ(events,
              (std::vector<Json>{
                  Json{{"progress", 0.0}, {"current_file", tree.path("a/1.txt")}, {"action", "Restoring..."}},
                  Json{{"progress", 1.0 / 3 * 100}, {"current_file", tree.path("a/2.txt")}, {"action", "Restoring..."}},
                  Json{{"progress", 100.0}, {"current_file", "Done"}, {"action", "Finished"}},
              }));
}

// The record goes with the entry only where the entry lay in a trash.
TEST(RestoreTrashed, RemovesTheRecordOnlyOfAnEntryThatWasInATrash) {
    TempTree tree;
    // Both pairs of places come from the same function and differ only in the folder they lie
    // under.
    const auto trashed = platform::trash_entry_places(std::string("volume/") + platform::volume_trash_folder);
    const auto elsewhere = platform::trash_entry_places("plain");
    tree.write(trashed.entry, "trashed");
    tree.write(trashed.record, "record");
    tree.write(elsewhere.entry, "not trashed");
    tree.write(elsewhere.record, "the person's own file");
    // Both items are marked as trashed, so only where the entry lies can decide about the record.
    // The folder `back` does not exist yet.
    const std::vector<RestoreItem> items = {test::trashed_item(tree.path("back/x.txt"), tree.path(trashed.entry)),
                                            test::trashed_item(tree.path("back/y.txt"), tree.path(elsewhere.entry))};

    const ActionResult result = test::restore_quietly(items);

    EXPECT_EQ(result.successful, (std::vector<std::string>{items[0].path, items[1].path}));
    EXPECT_EQ(tree.read("back/x.txt"), "trashed");
    EXPECT_EQ(tree.read("back/y.txt"), "not trashed");
    EXPECT_FALSE(tree.exists(trashed.record));
    // A file that merely sits where a record would be must survive, although the entry belonging
    // to that place was restored.
    EXPECT_EQ(tree.read(elsewhere.record), "the person's own file");
}

}  // namespace
}  // namespace tws
