// Where Windows behaves differently from Linux: names that differ only in
// case, the read-only attribute, files held open by another program, the
// recycle bin with its items, and folders that are no links yet lead to
// another volume or back up the tree.

#include "actions/actions.hpp"
#include "base/error.hpp"
#include "os/directory_walker.hpp"
#include "os/file_status.hpp"
#include "os/windows/system_locations.hpp"
#include "support/file_items.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

namespace tws {
namespace {

using test::file_items;
using test::TempTree;

std::wstring wide(const std::string& utf8) { return std::filesystem::u8path(utf8).wstring(); }

ActionResult remove_quietly(const std::vector<std::string>& files, bool to_recycle_bin) {
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    return to_recycle_bin ? delete_files(file_items(files), sink, cancel)
                          : permanently_delete_files(file_items(files), sink, cancel);
}

TEST(WindowsFiles, ANameDifferingOnlyInCaseIsTheSameFile) {
    TempTree tree("Photo.JPG = 1\n");
    const auto given = os::status_of(tree.path("Photo.JPG"));
    const auto other_case = os::status_of(tree.path("photo.jpg"));
    ASSERT_TRUE(given && other_case);
    EXPECT_EQ(os::file_id_text(*given), os::file_id_text(*other_case));
    EXPECT_NE(given->inode, 0U);
}

TEST(WindowsFiles, PermanentDeleteFailsOnReadOnlyAndOnFilesHeldOpen) {
    TempTree tree("read-only = 1\nheld = 2\nfree = 3\n");
    ASSERT_TRUE(::SetFileAttributesW(wide(tree.path("read-only")).c_str(), FILE_ATTRIBUTE_READONLY));
    // Another program's handle that does not share deletion.
    HANDLE held = ::CreateFileW(wide(tree.path("held")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const ActionResult result =
        remove_quietly({tree.path("read-only"), tree.path("held"), tree.path("free"), tree.path("missing")}, false);
    ::CloseHandle(held);

    EXPECT_EQ(result.successful, std::vector<std::string>{tree.path("free")});
    using Failure = std::pair<std::string, std::string>;
    EXPECT_EQ(result.failed, (std::vector<Failure>{
                                 {tree.path("read-only"), "OS Error: " + os_error_text(ERROR_ACCESS_DENIED)},
                                 {tree.path("held"), "OS Error: " + os_error_text(ERROR_SHARING_VIOLATION)},
                                 {tree.path("missing"), "OS Error: " + os_error_text(ERROR_FILE_NOT_FOUND)},
                             }));
    EXPECT_TRUE(tree.exists("read-only"));
    EXPECT_TRUE(tree.exists("held"));
    EXPECT_FALSE(tree.exists("free"));
}

// Wine's recycle bin is the XDG trash of the host; the test runner keeps it
// inside the wine prefix (XDG_DATA_HOME). The file lies on the host's file
// system (drive Z:), beside that folder.
TEST(WindowsFiles, TheRecycleBinTakesTheFileAndKeepsItsContent) {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home == nullptr || *data_home != '/') GTEST_SKIP() << "not under the wine test runner";
    std::string data_folder = std::string("Z:") + data_home;
    std::replace(data_folder.begin(), data_folder.end(), '/', '\\');
    const std::string name = "recycled-" + std::to_string(::GetCurrentProcessId()) + ".txt";
    const std::string file = data_folder + "\\" + name;
    const std::string in_trash = data_folder + "\\Trash\\files\\" + name;
    {
        std::ofstream out(std::filesystem::u8path(file), std::ios::binary);
        out << "keep me";
    }

    const ActionResult result = remove_quietly({file}, true);

    EXPECT_EQ(result.successful, std::vector<std::string>{file})
        << (result.failed.empty() ? "" : result.failed[0].second);
    // Wine's shell reports no recycled item (it has no IFileOperation), so
    // nothing names where the file went and it cannot be restored from here.
    EXPECT_TRUE(result.trashed.empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(file)));
    std::ifstream kept(std::filesystem::u8path(in_trash), std::ios::binary);
    std::ostringstream content;
    content << kept.rdbuf();
    EXPECT_EQ(content.str(), "keep me");
    kept.close();
    std::filesystem::remove(std::filesystem::u8path(in_trash));
    std::filesystem::remove(std::filesystem::u8path(data_folder + "\\Trash\\info\\" + name + ".trashinfo"));
}

// The recycle bin item the shell reports after the deletion ($R... in the
// volume's $Recycle.Bin, its record $I... beside it) is put back and its
// record removed. Not under wine, whose shell reports no item.
TEST(WindowsFiles, ARecycledFileComesBackFromItsRecycleBinItem) {
    TempTree tree("docs/report.txt = keep me\n");
    const std::string file = tree.path("docs/report.txt");

    const ActionResult trashed = remove_quietly({file}, true);

    ASSERT_EQ(trashed.trashed.size(), 1U);
    const std::filesystem::path item = std::filesystem::u8path(trashed.trashed[0].entry);
    EXPECT_TRUE(item.filename().string().starts_with("$R")) << item;
    const std::filesystem::path record = item.parent_path() / ("$I" + item.filename().string().substr(2));
    EXPECT_TRUE(std::filesystem::exists(record)) << record;
    tree.remove("docs");
    auto items = restore_list_argument(Json{{"items", Json(trashed)["trashed"]}}, "restore_files", "items");
    ASSERT_TRUE(items) << items.error().message;
    NullEventSink sink;
    std::atomic<bool> cancel{false};

    const ActionResult restored = restore_files(*items, sink, cancel);

    EXPECT_EQ(restored.successful, std::vector<std::string>{file});
    EXPECT_EQ(tree.read("docs/report.txt"), "keep me");
    EXPECT_FALSE(std::filesystem::exists(item));
    EXPECT_FALSE(std::filesystem::exists(record));
}

// Wine's volumes (and NTFS) have no block cloning: a clone is refused, the
// file stays as it was. A hard link goes through CreateHardLinkW and a rename
// over the file, as Windows cannot swap two names.
TEST(WindowsFiles, AHardLinkReplacesTheFileAndACloneIsRefusedWithoutBlockCloning) {
    TempTree tree("kept.jpg = 3000*p\nlinked.jpg = 3000*p\ncloned.jpg = 3000*p\n");
    const auto item = [&](const std::string& name) {
        return FileItem{tree.path(name), {}, std::vector{KeptCopy{tree.path("kept.jpg"), {}}}};
    };
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    const ActionResult cloned = link_files({item("cloned.jpg")}, sink, cancel, LinkOptions{LinkMode::clone, {}});
    const ActionResult linked = link_files({item("linked.jpg")}, sink, cancel, LinkOptions{LinkMode::hard_link, {}});

    using Failure = std::pair<std::string, std::string>;
    EXPECT_EQ(cloned.failed, (std::vector<Failure>{{tree.path("cloned.jpg"), "this file system cannot make clones"}}));
    EXPECT_EQ(linked.successful, std::vector<std::string>{tree.path("linked.jpg")});
    const auto kept = os::link_status_of(tree.path("kept.jpg"));
    const auto link = os::link_status_of(tree.path("linked.jpg"));
    const auto clone = os::link_status_of(tree.path("cloned.jpg"));
    ASSERT_TRUE(kept && link && clone);
    EXPECT_EQ(os::file_id_text(*link), os::file_id_text(*kept));
    EXPECT_NE(os::file_id_text(*clone), os::file_id_text(*kept));
    EXPECT_EQ(tree.read("linked.jpg"), std::string(3000, 'p'));
}

TEST(WindowsSystemLocations, SystemFoldersAndTheEntriesAtTheTopOfAVolume) {
    TempTree tree(
        "Windows/System32/x.dll = 1\nProgram Files/App/a.exe = 1\nWindowsApps/b = 1\nData/pagefile.sys = 1\n");
    os::WindowsSystemLayout layout;
    layout.folders = {tree.path("Windows"), tree.path("Program Files")};
    const os::ProtectedLocations rules(std::make_shared<os::WindowsSystemLocations>(layout), {});
    const std::pair<std::string, os::Protection> cases[] = {
        {tree.path("windows/system32/X.DLL"), os::Protection::system},
        {tree.path("Program Files/App/a.exe"), os::Protection::system},
        {tree.path("WindowsApps/b"), os::Protection::none},
        {tree.path("Data/pagefile.sys"), os::Protection::none},
        {"C:\\pagefile.sys", os::Protection::system},
        {"C:\\hiberfil.sys", os::Protection::system},
        {"D:\\swapfile.sys", os::Protection::system},
        {"C:\\$Recycle.Bin\\S-1-5-21\\$R1.jpg", os::Protection::system},
        {"E:\\System Volume Information\\tracking.log", os::Protection::system},
        {"C:\\Data\\$Recycle.Bin\\x", os::Protection::none},
    };
    for (const auto& [path, reason] : cases) {
        EXPECT_EQ(rules.of_path(path), reason) << path;
    }
}

// A folder that leads elsewhere without being a link, as a network share
// shows the server's own links: under wine a Unix link is such a folder.
// Made by the Unix ln, which wine starts as a native program.
bool unix_link(const std::string& folder, const std::string& target, const std::string& name) {
    std::wstring command = L"ln -s " + wide(target) + L" " + wide(name);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const std::wstring directory = std::filesystem::u8path(folder).make_preferred().wstring();
    if (!::CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(),
                          &startup, &process)) {
        return false;
    }
    // Wine hands back no handle of a native program to wait on: the link is
    // waited for instead.
    if (process.hProcess != nullptr) ::CloseHandle(process.hProcess);
    if (process.hThread != nullptr) ::CloseHandle(process.hThread);
    const std::filesystem::path link = std::filesystem::u8path(folder) / std::filesystem::u8path(name);
    for (int waited = 0; waited < 1000; ++waited) {
        if (std::filesystem::exists(link)) return true;
        ::Sleep(10);
    }
    return false;
}

// The paths a walk yields, relative to the root with "/" between names, sorted.
std::vector<std::string> walked(const std::string& root, const os::WalkOptions& options) {
    struct Recorder final : os::WalkVisitor {
        std::vector<std::string> paths;
        std::string root;
        void on_entry(const os::WalkEntry& entry) override {
            std::string path(entry.path.substr(std::min(entry.path.size(), root.size() + 1)));
            std::replace(path.begin(), path.end(), '\\', '/');
            paths.push_back(std::move(path));
        }
        void on_error(const os::WalkError& error) override { paths.push_back("error " + error.error.message); }
    } recorder;
    recorder.root = root;
    os::walk_directory(root, options, recorder);
    std::sort(recorder.paths.begin(), recorder.paths.end());
    return recorder.paths;
}

TEST(WindowsWalk, AFolderThatIsItsOwnAncestorIsYieldedNotEntered) {
    if (!std::filesystem::exists("Z:\\bin\\ln")) GTEST_SKIP() << "no Unix ln to start: not under wine";
    const TempTree tree("a/file.txt = 1\n");
    ASSERT_TRUE(unix_link(tree.path("a"), "..", "loop"));
    os::WalkOptions options;
    options.max_depth = 40;  // an endless walk ends here, with far more entries
    EXPECT_EQ(walked(tree.root(), options), (std::vector<std::string>{"", "a", "a/file.txt", "a/loop"}));
}

TEST(WindowsWalk, AFolderOnAnotherVolumeIsEnteredOnlyWhenTheWalkMayLeaveTheRootsVolume) {
    if (!std::filesystem::exists("Z:\\bin\\ln") || !std::filesystem::exists("Z:\\dev\\shm")) {
        GTEST_SKIP() << "no Unix ln and /dev/shm: not under wine";
    }
    // A memory file system of its own, away from the wine prefix.
    const std::string name = "twinsweep-walk-" + std::to_string(::GetCurrentProcessId());
    const TempTree tree("file.txt = 1\n");
    const std::filesystem::path elsewhere = std::filesystem::path("Z:\\dev\\shm") / name;
    std::filesystem::create_directory(elsewhere);
    const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> removed(
        &elsewhere, [](const std::filesystem::path* folder) {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
    std::ofstream(elsewhere / "inside.txt") << "1";
    ASSERT_TRUE(unix_link(tree.root(), "/dev/shm/" + name, "other"));
    ASSERT_NE(os::status_of(tree.path("other"))->device, os::status_of(tree.root())->device);

    os::WalkOptions options;
    EXPECT_EQ(walked(tree.root(), options), (std::vector<std::string>{"", "file.txt", "other"}));
    options.same_file_system = false;
    EXPECT_EQ(walked(tree.root(), options), (std::vector<std::string>{"", "file.txt", "other", "other/inside.txt"}));
}

}  // namespace
}  // namespace tws
