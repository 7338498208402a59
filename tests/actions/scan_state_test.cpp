// The actions touch only what the list showed: a stamped file that changed,
// was swapped, or is reached through a folder swapped for a link stays; a
// file with kept copies goes only when its content equals one of them.

#include "actions/actions.hpp"
#include "support/recording_sink.hpp"
#include "support/temp_tree.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace tws {
namespace {

using test::TempTree;
using Failure = std::pair<std::string, std::string>;

// A modification time that a double holds exactly.
constexpr timespec shown_time = {1'700'000'000, 250'000'000};
constexpr double shown_modified = 1'700'000'000.25;

void set_modified(const std::string& path, timespec time) {
    const timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// What the list shows of a file, as the scan records it.
FileStamp shown(const std::string& path) {
    set_modified(path, shown_time);
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return FileStamp{static_cast<std::uint64_t>(info.st_size), shown_modified,
                     std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)};
}

using Action = std::function<ActionResult(const std::vector<FileItem>&, const TempTree&)>;

const std::vector<std::pair<std::string, Action>>& actions_that_check() {
    static const std::vector<std::pair<std::string, Action>> actions = {
        {"permanently_delete_files",
         [](const std::vector<FileItem>& files, const TempTree&) {
             NullEventSink sink;
             std::atomic<bool> cancel{false};
             return permanently_delete_files(files, sink, cancel);
         }},
        {"move_files_to_folder",
         [](const std::vector<FileItem>& files, const TempTree& tree) {
             NullEventSink sink;
             std::atomic<bool> cancel{false};
             return move_files_to_folder(files, tree.path("target"), sink, cancel);
         }},
    };
    return actions;
}

TEST(ScanState, AFileThatChangedSinceTheScanIsLeftInPlace) {
    struct Case {
        std::string what;
        std::function<void(const TempTree&)> change;  // applied after the list was shown
        bool still_there_as_shown;                    // false: nothing changed, the action goes ahead
    };
    const std::vector<Case> cases = {
        {"unchanged", [](const TempTree&) {}, false},
        {"grown, same time",
         [](const TempTree& tree) {
             {
                 std::FILE* file = std::fopen(tree.path("dir/a.txt").c_str(), "a");
                 std::fputs("!", file);
                 std::fclose(file);
             }
             set_modified(tree.path("dir/a.txt"), shown_time);
         },
         true},
        {"touched, same size",
         [](const TempTree& tree) {
             set_modified(tree.path("dir/a.txt"), {1'700'000'000, 1});
         },
         true},
        {"another file of the same size and time",
         [](const TempTree& tree) {
             set_modified(tree.path("dir/twin.txt"), shown_time);
             ASSERT_EQ(::rename(tree.path("dir/twin.txt").c_str(), tree.path("dir/a.txt").c_str()), 0);
         },
         true},
        {"a link in its place",
         [](const TempTree& tree) {
             ASSERT_EQ(::unlink(tree.path("dir/a.txt").c_str()), 0);
             ASSERT_EQ(::symlink("twin.txt", tree.path("dir/a.txt").c_str()), 0);
         },
         true},
    };
    for (const auto& [action_name, action] : actions_that_check()) {
        for (const auto& [what, change, stays] : cases) {
            SCOPED_TRACE(action_name + ": " + what);
            TempTree tree("dir/a.txt = content\ndir/twin.txt = content\ntarget/\n");
            const FileItem item{tree.path("dir/a.txt"), shown(tree.path("dir/a.txt")), {}};
            change(tree);

            const ActionResult result = action({item}, tree);

            if (stays) {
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

TEST(ScanState, AFolderSwappedForALinkAfterTheScanIsNotFollowed) {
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
        set_modified(tree.path("victim/notes.txt"), shown_time);
        ASSERT_EQ(::rename(tree.path("shared/sub").c_str(), tree.path("shared/sub-was").c_str()), 0);
        tree.symlink("shared/sub", "../victim");

        const ActionResult result = action({item}, tree);

        EXPECT_EQ(result.failed, (std::vector<Failure>{{marked, "changed since the scan"}}));
        EXPECT_EQ(tree.read("victim/notes.txt"), "same notes");
        EXPECT_TRUE(tree.exists("shared/sub-was/notes.txt"));
        EXPECT_FALSE(tree.exists("target/notes.txt"));
    }
}

TEST(ScanState, KeptCopiesLetAFileGoOnlyWhenItsContentIsKept) {
    struct Case {
        std::string what;
        // Makes the kept copies of tree's marked.txt.
        std::function<std::vector<KeptCopy>(TempTree&)> kept;
        std::string failure;  // empty: the marked file goes
    };
    const auto copy_of = [](const TempTree& tree, const std::string& name) {
        return KeptCopy{tree.path(name), shown(tree.path(name))};
    };
    const std::string differs = "not removed: its content differs from the copy you keep";
    const std::vector<Case> cases = {
        {"an equal copy", [&](TempTree& tree) { return std::vector{copy_of(tree, "same.txt")}; }, ""},
        {"equal without a stamp",
         [&](TempTree& tree) {
             return std::vector{KeptCopy{tree.path("same.txt"), {}}};
         },
         ""},
        {"a different copy first, then an equal one",
         [&](TempTree& tree) {
             return std::vector{copy_of(tree, "other.txt"), copy_of(tree, "same.txt")};
         },
         ""},
        {"a copy of the same size that differs",
         [&](TempTree& tree) { return std::vector{copy_of(tree, "other.txt")}; }, differs},
        {"the kept copy replaced by a link to the marked file",
         [&](TempTree& tree) {
             auto kept = std::vector{KeptCopy{tree.path("same.txt"), {}}};
             ::unlink(tree.path("same.txt").c_str());
             tree.symlink("same.txt", "marked.txt");
             return kept;
         },
         differs},
        {"the kept copy is the marked file under another name",
         [&](TempTree& tree) {
             ::unlink(tree.path("same.txt").c_str());
             tree.hardlink("same.txt", "marked.txt");
             return std::vector{KeptCopy{tree.path("same.txt"), {}}};
         },
         differs},
        {"the kept copy is gone",
         [&](TempTree& tree) {
             auto kept = std::vector{copy_of(tree, "same.txt")};
             ::unlink(tree.path("same.txt").c_str());
             return kept;
         },
         differs},
        {"the kept copy changed since the scan",
         [&](TempTree& tree) {
             auto kept = std::vector{copy_of(tree, "same.txt")};
             set_modified(tree.path("same.txt"), {1'600'000'000, 0});
             return kept;
         },
         differs},
        {"no kept copy at all", [](TempTree&) { return std::vector<KeptCopy>{}; }, differs},
    };
    for (const auto& [what, kept, failure] : cases) {
        SCOPED_TRACE(what);
        TempTree tree("marked.txt = duplicate\nsame.txt = duplicate\nother.txt = different\n");
        const std::string marked = tree.path("marked.txt");
        const FileItem item{marked, shown(marked), kept(tree)};
        test::RecordingSink sink;
        std::atomic<bool> cancel{false};

        const ActionResult result = permanently_delete_files({item}, sink, cancel);

        if (failure.empty()) {
            EXPECT_EQ(result.successful, std::vector<std::string>{marked});
            EXPECT_FALSE(tree.exists("marked.txt"));
        } else {
            EXPECT_EQ(result.failed, (std::vector<Failure>{{marked, failure}}));
            EXPECT_EQ(tree.read("marked.txt"), "duplicate");
        }
        const auto events = sink.events();
        ASSERT_EQ(events.size(), 3U);
        EXPECT_EQ(events[1].payload.dump(),
                  R"({"progress":0.0,"current_file":")" + marked + R"(","action":"Verifying contents..."})");
    }
}

TEST(ScanState, AFileWhoseContentCannotBeReadIsNotRemoved) {
    TempTree tree("open/marked.txt = duplicate\nopen/kept.txt = duplicate\nopen/locked.txt = duplicate\n");
    ::chmod(tree.path("open").c_str(), 0777);
    test::open_to_others(tree.path("open/kept.txt"));
    ::chmod(tree.path("open/locked.txt").c_str(), 0600);  // unreadable for anyone else
    const std::string marked = tree.path("open/marked.txt");
    const std::string locked = tree.path("open/locked.txt");
    // Run as another user, so the permission bits really stop the reads.
    const Json seen = test::run_unprivileged([&] {
        NullEventSink sink;
        std::atomic<bool> cancel{false};
        return Json(
            permanently_delete_files({FileItem{locked, {}, std::vector{KeptCopy{tree.path("open/kept.txt"), {}}}},
                                      FileItem{marked, {}, std::vector{KeptCopy{locked, {}}}}},
                                     sink, cancel));
    });
    ActionResult expected;
    expected.failed = {
        {locked, "not removed: its content could not be read"},
        {marked, "not removed: its content differs from the copy you keep"},
    };
    EXPECT_EQ(seen, Json(expected));
    EXPECT_TRUE(tree.exists("open/locked.txt"));
    EXPECT_TRUE(tree.exists("open/marked.txt"));
}

}  // namespace
}  // namespace tws
