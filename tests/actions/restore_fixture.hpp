#pragma once
// Restoring what an action put away, and telling whether a file is back as
// it was.

#include "actions/actions.hpp"
#include "support/platform.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tws::test {

// A file as it was before an action put it away.
struct SeenFile {
    std::string path;
    std::string bytes;
    std::filesystem::file_time_type modified;
};

inline std::string bytes_of(const std::string& path) {
    std::ifstream in(platform::fs_path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline SeenFile seen(const std::string& path) {
    return SeenFile{path, bytes_of(path), std::filesystem::last_write_time(platform::fs_path(path))};
}

// Whether the file is at its path again with the same bytes and time.
inline bool is_back(const SeenFile& file) {
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(platform::fs_path(file.path), error);
    return !error && modified == file.modified && bytes_of(file.path) == file.bytes;
}

// The items that restore what the action put away, as the application keeps them.
inline std::vector<RestoreItem> restore_items(const std::vector<PlacedFile>& files, bool trashed) {
    std::vector<RestoreItem> items;
    for (const PlacedFile& file : files) {
        if (auto item = restore_item(file, trashed)) items.push_back(std::move(*item));
    }
    return items;
}

// A trash entry to put back, with nothing known of it.
inline RestoreItem trashed_item(const std::string& path, const std::string& entry) {
    RestoreItem item;
    item.path = path;
    item.entry = entry;
    item.trashed = true;
    return item;
}

inline ActionResult restore_quietly(const std::vector<RestoreItem>& items) {
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    return restore_files(items, sink, cancel);
}

}  // namespace tws::test
