// The actions touch only what the list showed: a stamped file that changed,
// was swapped, or is reached through a folder swapped for a link stays; a
// file with kept copies goes only when its content equals one of them.

#include "actions/actions.hpp"
#include "support/platform.hpp"
#include "support/recording_sink.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace tws {
namespace {

using test::TempTree;
namespace platform = test::platform;
using Failure = std::pair<std::string, std::string>;

// A modification time that a double holds exactly.
constexpr std::int64_t shown_seconds = 1'700'000'000;
// A quarter of a second is a power of two, and the whole seconds fit in 31 bits, so seconds and
// fraction together stay well inside the 53 bits of a double.
constexpr std::uint32_t shown_nanoseconds = 250'000'000;
// Has to equal the pair above: 1'700'000'000 + 250'000'000 / 1e9. shown() writes the pair to the
// file and this value into the stamp, so if they drift apart even an untouched file counts as
// changed.
constexpr double shown_modified = 1'700'000'000.25;

// The ASSERT ends only this helper, not the test that called it; the caller runs on with the
// failure recorded.
void set_modified(const std::string& path, std::int64_t seconds, std::uint32_t nanoseconds) {
    ASSERT_TRUE(platform::set_times(path, seconds, nanoseconds)) << path;
}

// What the list shows of a file, as the scan records it.
FileStamp shown(const std::string& path) {
    // Stamping also alters the file: its time is reset here. Call it before the change under test,
    // or it would wipe out a changed time.
    set_modified(path, shown_seconds, shown_nanoseconds);
    std::error_code ec;
    const auto size = std::filesystem::file_size(platform::fs_path(path), ec);
    EXPECT_FALSE(ec) << path;
    // The status change time stays empty, so size, modification time and identity are what the
    // cases can differ in.
    return FileStamp{static_cast<std::uint64_t>(size), shown_modified, platform::file_identity(path), std::nullopt};
}

using Action = std::function<ActionResult(const std::vector<FileItem>&, const TempTree&)>;

// Built on the first call and shared afterwards. Each lambda makes its own sink and cancel flag,
// so no run affects the next.
const std::vector<std::pair<std::string, Action>>& actions_that_check() {
    static const std::vector<std::pair<std::string, Action>> actions = {
        {"permanently_delete_files",
         [](const std::vector<FileItem>& files, const TempTree&) {
             NullEventSink sink;
             std::atomic<bool> cancel{false};
             // Items without kept copies, so the person agreed to lose them.
             return permanently_delete_files(files, sink, cancel,
                                             ActionOptions{.lose_every_copy = true, .protection = {}});
         }},
        {"move_files_to_folder",
         [](const std::vector<FileItem>& files, const TempTree& tree) {
             NullEventSink sink;
             std::atomic<bool> cancel{false};
             // The trees used with this list contain target/, and the tests look there for a file
             // that was moved by mistake.
             return move_files_to_folder(files, tree.path("target"), sink, cancel);
         }},
    };
    return actions;
}

// Cases fill these fields by position and the loop unpacks them the same way, so their order
// matters.
struct Change {
    std::string what;
    std::function<void(TempTree&)> change;  // applied after the list was shown
    bool still_there_as_shown;              // false: nothing changed, the action goes ahead
};

// Runs each change against each action, with a fresh tree every time, because an action that goes
// ahead uses up the file.
void expect_left_in_place_when_changed(const std::vector<Change>& cases) {
    for (const auto& [action_name, action] : actions_that_check()) {
        for (const auto& [what, change, stays] : cases) {
            SCOPED_TRACE(action_name + ": " + what);
            // Both files hold the same 7 bytes, so putting the twin in the place of a.txt cannot
            // be noticed by size or content.
            TempTree tree("dir/a.txt = content\ndir/twin.txt = content\ntarget/\n");
            // The stamp is taken before change(tree) runs, as a scan would. The last braces leave
            // the kept copies unset, which is not the same as the empty list that gets a file
            // refused further down.
            const FileItem item{tree.path("dir/a.txt"), shown(tree.path("dir/a.txt")), {}};
            change(tree);

            const ActionResult result = action({item}, tree);

            if (stays) {
                // Compares the whole list, so a different reason or an additional failure is
                // caught too.
                EXPECT_EQ(result.failed, (std::vector<Failure>{{item.path, "changed since the scan"}}));
                EXPECT_TRUE(tree.exists("dir/a.txt"));
                EXPECT_FALSE(tree.exists("target/a.txt"));
            } else {
                EXPECT_EQ(result.successful, std::vector<std::string>{item.path});
                EXPECT_FALSE(tree.exists("dir/a.txt"));
            }
        }
    }
}

// The first case is the control. The others each alter one part of the stamp: the size goes from 7
// to 8 bytes, the nanoseconds from 250'000'000 to 1 within the same second, or the identity
// becomes that of the twin.
TEST(ScanState, AFileThatChangedSinceTheScanIsLeftInPlace) {
    expect_left_in_place_when_changed({
        {"unchanged", [](TempTree&) {}, false},
        {"grown, same time",
         [](TempTree& tree) {
             {
                 // The inner block closes the stream, which writes the byte out. Left open, it
                 // could write after the time is put back and so renew it.
                 std::ofstream file(platform::fs_path(tree.path("dir/a.txt")), std::ios::binary | std::ios::app);
                 file << "!";
             }
             set_modified(tree.path("dir/a.txt"), shown_seconds, shown_nanoseconds);
         },
         true},
        {"touched, same size", [](TempTree& tree) { set_modified(tree.path("dir/a.txt"), shown_seconds, 1); }, true},
        {"another file of the same size and time",
         [](TempTree& tree) {
             // A rename keeps size and modification time, so once the twin has the shown time only
             // its identity gives it away.
             set_modified(tree.path("dir/twin.txt"), shown_seconds, shown_nanoseconds);
             tree.rename("dir/twin.txt", "dir/a.txt");
         },
         true},
    });
}

// kept may remove, link or touch files before it returns, which is how a case alters a copy after
// stamping it.
struct KeptCase {
    std::string what;
    // Makes the kept copies of tree's marked.txt.
    std::function<std::vector<KeptCopy>(TempTree&)> kept;
    std::string failure;  // empty: the marked file goes
};

// Spelled out rather than taken from refusal_text, so a change of wording shows up here. The check
// on the events also compares against this text.
const std::string differs = "not removed: its content differs from the copy you keep";
const std::string kept_gone = "not removed: the copy you keep is gone or changed";

// The file has to exist at this point, so cases that remove or touch a copy call this first.
KeptCopy copy_of(const TempTree& tree, const std::string& name) {
    return KeptCopy{tree.path(name), shown(tree.path(name))};
}

void expect_kept_copy_cases(const std::vector<KeptCase>& cases) {
    for (const auto& [what, kept, failure] : cases) {
        SCOPED_TRACE(what);
        // "duplicate" and "different" are both 9 bytes long, so only reading them tells other.txt
        // apart.
        TempTree tree("marked.txt = duplicate\nsame.txt = duplicate\nother.txt = different\n");
        const std::string marked = tree.path("marked.txt");
        // Braced initialisers run from left to right: marked.txt is stamped before kept(tree)
        // changes anything.
        const FileItem item{marked, shown(marked), kept(tree)};
        test::RecordingSink sink;
        std::atomic<bool> cancel{false};

        // Called without options, unlike in actions_that_check(), so losing the last copy has not
        // been agreed to.
        const ActionResult result = permanently_delete_files({item}, sink, cancel);

        if (failure.empty()) {
            EXPECT_EQ(result.successful, std::vector<std::string>{marked});
            EXPECT_FALSE(tree.exists("marked.txt"));
        } else {
            EXPECT_EQ(result.failed, (std::vector<Failure>{{marked, failure}}));
            EXPECT_EQ(tree.read("marked.txt"), "duplicate");
        }
        // Contents are read only while a kept copy still counts.
        const auto events = sink.events();
        // Three events mean the verifying step was reported between the first and the last. A
        // refusal for a missing copy, or for having none, comes before that step and leaves two.
        if (failure.empty() || failure == differs) {
            ASSERT_EQ(events.size(), 3U);
            // Dumping the path as Json adds the quotes and escapes it, as the payload does; a
            // Windows path has backslashes.
            EXPECT_EQ(events[1].payload.dump(), R"({"progress":0.0,"current_file":)" + Json(marked).dump() +
                                                    R"(,"action":"Verifying contents..."})");
        } else {
            EXPECT_EQ(events.size(), 2U);
        }
    }
}

TEST(ScanState, KeptCopiesLetAFileGoOnlyWhenItsContentIsKept) {
    expect_kept_copy_cases({
        {"an equal copy", [](TempTree& tree) { return std::vector{copy_of(tree, "same.txt")}; }, ""},
        {"equal without a stamp",
         [](TempTree& tree) {
             // Without a stamp there is nothing to hold the copy against, so its content alone
             // decides.
             return std::vector{KeptCopy{tree.path("same.txt"), {}}};
         },
         ""},
        {"a different copy first, then an equal one",
         [](TempTree& tree) {
             // One mismatch is not final: the file may go as soon as any of the listed copies
             // equals it.
             return std::vector{copy_of(tree, "other.txt"), copy_of(tree, "same.txt")};
         },
         ""},
        {"a copy of the same size that differs", [](TempTree& tree) { return std::vector{copy_of(tree, "other.txt")}; },
         differs},
        {"the kept copy is the marked file under another name",
         [](TempTree& tree) {
             // same.txt becomes a second name of marked.txt itself. Its content would compare
             // equal, and with no stamp given the refusal can only come from the two being one
             // file.
             tree.remove("same.txt");
             tree.hardlink("same.txt", "marked.txt");
             return std::vector{KeptCopy{tree.path("same.txt"), {}}};
         },
         kept_gone},
        {"the kept copy is gone",
         [](TempTree& tree) {
             auto kept = std::vector{copy_of(tree, "same.txt")};
             tree.remove("same.txt");
             return kept;
         },
         kept_gone},
        {"the kept copy changed since the scan",
         [](TempTree& tree) {
             auto kept = std::vector{copy_of(tree, "same.txt")};
             // The bytes are still equal; the older time alone disqualifies the copy, and the
             // contents are not compared.
             set_modified(tree.path("same.txt"), 1'600'000'000, 0);
             return kept;
         },
         kept_gone},
        {"no kept copy at all", [](TempTree&) { return std::vector<KeptCopy>{}; },
         "not removed: no copy of it would be kept"},
    });
}

// A link swapped in after the scan, for the file, for a folder on its path or
// for a kept copy, is never followed.
TEST(ScanState, ALinkSwappedInAfterTheScanIsNotFollowed) {
    // The link leads to twin.txt beside it, with the same 7 bytes, so an action that followed it
    // would find matching content.
    expect_left_in_place_when_changed({
        {"a link in its place",
         [](TempTree& tree) {
             tree.remove("dir/a.txt");
             tree.symlink("dir/a.txt", "twin.txt");
         },
         true},
    });
    for (const auto& [action_name, action] : actions_that_check()) {
        SCOPED_TRACE(action_name);
        TempTree tree(R"(
            shared/notes.txt = same notes
            shared/sub/notes.txt = same notes
            victim/notes.txt = same notes
            target/
        )");
        // The scan grouped shared/sub/notes.txt with shared/notes.txt.
        const std::string marked = tree.path("shared/sub/notes.txt");
        const FileItem item{marked, shown(marked), {}};
        // Same size and time as the stamp of the marked file, so neither can reveal that the path
        // now leads elsewhere.
        set_modified(tree.path("victim/notes.txt"), shown_seconds, shown_nanoseconds);
        tree.rename("shared/sub", "shared/sub-was");
        // The target is resolved from shared/, so the marked path now reaches victim/notes.txt.
        tree.symlink("shared/sub", "../victim");

        const ActionResult result = action({item}, tree);

        EXPECT_EQ(result.failed, (std::vector<Failure>{{marked, "changed since the scan"}}));
        EXPECT_EQ(tree.read("victim/notes.txt"), "same notes");
        // The file that was scanned must survive as well, under the new name of its folder.
        EXPECT_TRUE(tree.exists("shared/sub-was/notes.txt"));
        EXPECT_FALSE(tree.exists("target/notes.txt"));
    }
    expect_kept_copy_cases({
        {"the kept copy replaced by a link to the marked file",
         [](TempTree& tree) {
             // No stamp, so the refusal has to come from the link. If it were followed, marked.txt
             // would be compared with itself and deleted, leaving a link to nothing.
             auto kept = std::vector{KeptCopy{tree.path("same.txt"), {}}};
             tree.remove("same.txt");
             tree.symlink("same.txt", "marked.txt");
             return kept;
         },
         kept_gone},
    });
}

// locked.txt plays both parts: as the file to remove it gives content_unreadable, as the kept copy
// of marked.txt it gives content_differs.
TEST(ScanState, AFileWhoseContentCannotBeReadIsNotRemoved) {
    TempTree tree("open/marked.txt = duplicate\nopen/kept.txt = duplicate\nopen/locked.txt = duplicate\n");
    // The folder would not stop a removal.
    std::filesystem::permissions(platform::fs_path(tree.path("open")), std::filesystem::perms::all);
    const std::string marked = tree.path("open/marked.txt");
    const std::string locked = tree.path("open/locked.txt");
    // The reads of locked.txt really fail: as another user on Linux, against
    // a handle that shares nothing on Windows.
    const Json seen = test::run_with_file_unreadable(locked, [&] {
        NullEventSink sink;
        std::atomic<bool> cancel{false};
        // The empty stamps rule out a refusal for a changed file, so the failing reads decide. The
        // answer leaves the callback as Json, hence the comparison with Json(expected) below.
        return Json(
            permanently_delete_files({FileItem{locked, {}, std::vector{KeptCopy{tree.path("open/kept.txt"), {}}}},
                                      FileItem{marked, {}, std::vector{KeptCopy{locked, {}}}}},
                                     sink, cancel));
    });
    // Filled in the order of the items; the texts are then checked literally, since fail() takes
    // them from the code under test.
    ActionResult expected;
    expected.fail(locked, Refusal::content_unreadable);
    expected.fail(marked, Refusal::content_differs);
    EXPECT_EQ(expected.failed[0].second, "not removed: its content could not be read");
    EXPECT_EQ(expected.failed[1].second, "not removed: its content differs from the copy you keep");
    EXPECT_EQ(seen, Json(expected));
    EXPECT_TRUE(tree.exists("open/locked.txt"));
    EXPECT_TRUE(tree.exists("open/marked.txt"));
}

}  // namespace
}  // namespace tws
