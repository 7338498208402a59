#pragma once
// Replacing marked files by links or clones, with items stamped as the scan
// records them, and what every case checks of a marked file left alone.

#include "actions/actions.hpp"
#include "actions/file_action.hpp"
#include "core/path_text.hpp"
#include "move_fixture.hpp"
#include "os/file_status.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tws {

// The stamp the scan would record of the path now.
inline FileStamp stamp_now(const std::string& path) {
    const auto status = os::link_status_of(path);
    EXPECT_TRUE(status) << path;
    return status ? stamp_of(*status) : FileStamp{};
}

// A marked file of the list with its kept copies, as the scan saw them.
inline FileItem marked_item(const std::string& marked, const std::vector<std::string>& kept) {
    FileItem item{marked, stamp_now(marked), std::vector<KeptCopy>{}};
    for (const std::string& path : kept) item.kept_copies->push_back(KeptCopy{path, stamp_now(path)});
    return item;
}

inline ActionResult link_quietly(const std::vector<FileItem>& items, LinkMode mode = LinkMode::hard_link,
                                 ProtectionCheck protection = {}) {
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    return link_files(items, sink, cancel, LinkOptions{mode, std::move(protection)});
}

// A marked file as it was: the same file, the same bytes, and nothing new
// beside it.
struct LeftAlone {
    std::string path;
    std::string identity;
    std::string content;
    std::vector<std::string> folder_entries;

    explicit LeftAlone(std::string marked)
        : path(std::move(marked)),
          identity(test::platform::file_identity(path)),
          content(read_file(path)),
          folder_entries(entries_of(folder_of(path))) {}

    void expect_unchanged() const {
        EXPECT_EQ(test::platform::file_identity(path), identity) << path;
        EXPECT_EQ(read_file(path), content) << path;
        EXPECT_EQ(entries_of(folder_of(path)), folder_entries) << path;
    }

    static std::string folder_of(const std::string& file) { return split_path(file).folder; }
    static std::string read_file(const std::string& file) {
        std::ifstream in(test::platform::fs_path(file), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
};

}  // namespace tws
