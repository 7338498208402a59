// Where Windows behaves differently from Linux: names that differ only in
// case, the read-only attribute, files held open by another program, and the
// recycle bin with its items.

#include "actions/actions.hpp"
#include "base/error.hpp"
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

}  // namespace
}  // namespace tws
