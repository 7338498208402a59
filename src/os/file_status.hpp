#pragma once
// Metadata of a path: its kind, identity, size, modification time and
// status-change time.

#include "base/error.hpp"
#include "os/folder_handle_cache.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tws::os {

// link only comes from a query that does not follow links.
enum class FileKind : unsigned char { regular, folder, link, other };

struct FileStatus {
    FileKind kind = FileKind::other;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_seconds = 0;  // since the Unix epoch
    std::uint32_t modified_nanoseconds = 0;
    // The last change of content or metadata (ctime on Linux, ChangeTime on
    // Windows). No program can set it back, so an edit that restores the
    // modification time still shows here.
    std::int64_t changed_seconds = 0;  // since the Unix epoch
    std::uint32_t changed_nanoseconds = 0;
};

// A failure of these queries is the system's error on the path (os_error):
// its code is errno on Linux, the system error code on Windows.

// Metadata with links followed.
Expected<FileStatus> status_of(const std::string& path);

// Metadata of the path itself: a link is not followed (its kind is link).
Expected<FileStatus> link_status_of(const std::string& path);

// The path with every link resolved, absolute; an error when it does not
// exist or cannot be resolved.
Expected<std::string> real_path(const std::string& path);

// The modification time as seconds since the Unix epoch with fraction. The
// records and every later check against a record use this one conversion, so
// a value that went through JSON (and JavaScript) compares exactly equal.
double modification_seconds(const FileStatus& status);

// The status-change time, converted as modification_seconds.
double status_change_seconds(const FileStatus& status);

// The file's identity as opaque text, "<device>:<inode>" in decimal. Two
// paths with the same text name one file.
std::string file_id_text(const FileStatus& status);

// True for the kernel's pseudo file systems (proc, sysfs, cgroup, debugfs and
// the like), whose files state sizes that are not their content.
bool on_pseudo_file_system(const std::string& path);

// Metadata of many paths one after another. Paths that share a folder are
// looked up relative to that folder, which keeps the kernel from walking the
// whole path again for each of them. The answer is the same as
// link_status_of's: a link in the last component is not followed.
class SiblingStatus {
public:
    Expected<FileStatus> status_of(std::string_view path);

private:
    FolderHandleCache m_folders;
};

}  // namespace tws::os
