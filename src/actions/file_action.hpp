#pragma once
// The loop that the three file actions share, and the lookup of one path.

#include "actions/actions.hpp"
#include "os/file_operations.hpp"

#include <functional>
#include <optional>

namespace tws {

// Sends an action-progress event for the current path under another label.
using Announce = std::function<void(std::string_view label)>;

// Answers the failure message of one item, or nullopt when it was handled.
using FileOperation = std::function<std::optional<std::string>(const FileItem& item, const Announce& announce)>;

ActionResult run_file_action(std::string_view label, const std::vector<FileItem>& files, EventSink& events,
                             std::atomic<bool>& cancel, const FileOperation& operation);

// A path looked up once: its folder, opened, and its last component.
struct FolderEntry {
    os::Folder folder;
    std::string name;
    os::FileStatus status;
};

// Opens the path's folder and reads the entry's metadata. A path without a
// last component ("/", ending in "..") fails: it names a folder's own entry.
// A failure's message is the system's text, without the path.
Status look_up(const std::string& path, FolderEntry& entry);

// Whether the entry is still what the stamp describes; an empty stamp
// always matches.
bool matches(const FileStamp& stamp, const os::FileStatus& status);

// Two paths of one file.
bool same_file(const os::FileStatus& a, const os::FileStatus& b);

// The same file, unchanged: kind, identity, size and modification time.
bool same_state(const os::FileStatus& a, const os::FileStatus& b);

}  // namespace tws
