// Putting back what went to the trash, from the answer's trashed list: the
// home trash in the private XDG_DATA_HOME set up by the test main, and a
// volume trash at the top of a tmpfs the test mounts.

#include "actions/actions.hpp"
#include "restore_fixture.hpp"
#include "support/file_items.hpp"
#include "support/shm_tree.hpp"
#include "support/temp_tree.hpp"
#include "support/tmpfs_mount.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace tws {
namespace {

namespace fs = std::filesystem;
using test::file_items;
using test::TempTree;
using Failure = std::pair<std::string, std::string>;

std::string home_trash() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash"; }

// Every entry in files/ has its record in info/, and every record its entry.
void expect_whole(const std::string& trash) {
    // Sets, because a directory is listed in no particular order. Iterating without an error code
    // throws when files/ or info/ does not exist.
    std::set<std::string> entries;
    std::set<std::string> records;
    for (const auto& entry : fs::directory_iterator(trash + "/files")) entries.insert(entry.path().filename());
    for (const auto& record : fs::directory_iterator(trash + "/info")) {
        const std::string name = record.path().filename();
        ASSERT_TRUE(name.ends_with(".trashinfo")) << name;
        // Cuts the 10 characters of the suffix: "x.txt.trashinfo" becomes "x.txt", the name its
        // entry must have.
        records.insert(name.substr(0, name.size() - std::string_view(".trashinfo").size()));
    }
    EXPECT_EQ(entries, records) << trash;
}

struct Trashed {
    ActionResult result;
    std::vector<RestoreItem> items;  // from the answer's trashed list, as a page or a script sends it back
};

// Sends the result through Json and the argument parser instead of building the items by hand, so
// the tests also cover that the answer can be sent back as it is.
Trashed trash(const std::vector<std::string>& paths) {
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    Trashed trashed{delete_files(file_items(paths), sink, cancel), {}};
    const Json answer = trashed.result;
    // A missing "trashed" key counts as an empty list. After a parse error the items stay empty
    // too, and the size check in the first test stops there.
    auto items =
        restore_list_argument(Json{{"items", answer.value("trashed", Json::array())}}, "restore_files", "items");
    EXPECT_TRUE(items) << items.error().message;
    if (items) trashed.items = std::move(*items);
    return trashed;
}

// meanwhile gets the entry path from the answer, because the name in the trash need not be that of
// the file.
struct TrashCase {
    std::string name;
    // Between the trash and the restore; entry is where the file went.
    std::function<void(TempTree&, const std::string& entry)> meanwhile;
    std::string failure;  // "" when the file comes back
};

// Two files named x.txt are trashed, but only the first is interfered with. The second must come
// back in every case, which shows that one refusal does not stop the rest.
TEST(TrashRestore, PutsEachFileBackOrLeavesItInTheTrashWithTheReason) {
    const std::vector<TrashCase> cases = {
        {"nothing happened", [](TempTree&, const std::string&) {}, ""},
        {"its folders were removed",
         [](TempTree& tree, const std::string&) {
             // Removed from the inside out; a/ remains, and the restore has to make b and c again.
             tree.remove("a/b/c");
             tree.remove("a/b");
         },
         ""},
        {"the original path is taken again",
         [](TempTree& tree, const std::string&) { tree.write("a/b/c/x.txt", "new"); },
         std::string(refusal_text(Refusal::restore_taken))},
        {"the trash entry was replaced",
         [](TempTree&, const std::string& entry) {
             // Removing first makes this a new file under the old name. Its record is left alone,
             // so entries and records still match.
             fs::remove(entry);
             std::ofstream(entry) << "another";
         },
         std::string(refusal_text(Refusal::restore_replaced))},
        {"the trash entry was emptied away",
         [](TempTree&, const std::string& entry) {
             const fs::path path(entry);
             fs::remove(path);
             // Two steps up from Trash/files/x.txt is Trash, and the record is
             // info/x.txt.trashinfo below it. Both go, as when a trash is emptied.
             fs::remove(path.parent_path().parent_path() / "info" / (path.filename().string() + ".trashinfo"));
         },
         std::string(refusal_text(Refusal::restore_missing))},
    };
    for (const auto& [name, meanwhile, failure] : cases) {
        SCOPED_TRACE(name);
        TempTree tree("a/b/c/x.txt = trashed one\nd/x.txt = trashed two\n");
        // Has to be taken before the trashing, since is_back() needs the original state to compare
        // with.
        const test::SeenFile first = test::seen(tree.path("a/b/c/x.txt"));
        const test::SeenFile second = test::seen(tree.path("d/x.txt"));
        const Trashed trashed = trash({first.path, second.path});
        ASSERT_EQ(trashed.result.successful.size(), 2U);
        ASSERT_EQ(trashed.items.size(), 2U);
        // Cases that end in a refusal can leave their entry in the shared home trash, so a later
        // x.txt may get another name. Only the answer tells which.
        const std::string entry = trashed.items[0].entry;
        EXPECT_TRUE(entry.starts_with(home_trash() + "/files/")) << entry;
        meanwhile(tree, entry);

        const ActionResult result = test::restore_quietly(trashed.items);

        EXPECT_TRUE(test::is_back(second));
        if (failure.empty()) {
            EXPECT_EQ(result.successful, (std::vector<std::string>{first.path, second.path}));
            EXPECT_TRUE(test::is_back(first));
            EXPECT_FALSE(fs::exists(entry));
        } else {
            EXPECT_EQ(result.successful, std::vector<std::string>{second.path});
            EXPECT_EQ(result.failed, (std::vector<Failure>{{first.path, failure}}));
        }
        // Neither file may be lost: the new one keeps the path and the old one stays in the trash.
        if (failure == refusal_text(Refusal::restore_taken)) {
            EXPECT_EQ(tree.read("a/b/c/x.txt"), "new");
            EXPECT_EQ(test::bytes_of(entry), "trashed one");
        }
        // Matched by the text of the case, so renaming the case would skip this check.
        if (name == "the trash entry was replaced") {
            EXPECT_EQ(test::bytes_of(entry), "another");
        }
        expect_whole(home_trash());
    }
}

TEST(TrashRestore, PutsAFileBackFromTheTrashOfAnotherVolume) {
    // Declared before the tree, so it is destroyed after it and the tree is cleaned up while the
    // volume still exists.
    const test::TmpfsMount volume;
    ASSERT_TRUE(volume.mounted()) << volume.failure();
    const auto tree = test::tree_under(volume.path(), "sub/x.txt = on the volume\n");
    const test::SeenFile file = test::seen(tree->path("sub/x.txt"));
    const std::string trash_folder = volume.path() + "/.Trash-" + std::to_string(::geteuid());

    const Trashed trashed = trash({file.path});
    // The volume is new and its trash empty, so the entry keeps its plain name.
    const std::string entry = trash_folder + "/files/x.txt";
    struct stat left {};
    ASSERT_EQ(::lstat(entry.c_str(), &left), 0);
    // Compares the complete answer, so an added or lost field shows. The size is the 13 bytes of
    // "on the volume", and the time is seconds plus nanoseconds / 1e9, read from the entry itself.
    EXPECT_EQ(
        Json(trashed.result),
        (Json{{"successful", {file.path}},
              {"failed", Json::array()},
              {"trashed", Json::array({Json::array(
                              {file.path, Json{{"path", entry},
                                               {"device", left.st_dev},
                                               {"inode", left.st_ino},
                                               {"size", 13},
                                               {"modified", left.st_mtim.tv_sec + left.st_mtim.tv_nsec / 1e9}}})})},
              {"failed_codes", Json::array()}}));
    // The restore has to make the folder again on this volume too.
    tree->remove("sub");
    const ActionResult result = test::restore_quietly(trashed.items);

    EXPECT_EQ(result.successful, std::vector<std::string>{file.path});
    EXPECT_TRUE(test::is_back(file));
    EXPECT_TRUE(fs::is_empty(trash_folder + "/files"));
    // With files/ empty, this also proves that no record was left in info/.
    expect_whole(trash_folder);
}

}  // namespace
}  // namespace tws
