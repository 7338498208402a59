#include "os/file_status.hpp"

#include "os/windows/wide.hpp"

namespace tws::os {

using windows::long_path;
using windows::open_for_metadata;

namespace {

Error failure_on(const std::string& path) { return os_error(static_cast<int>(::GetLastError()), path); }

Expected<FileStatus> status_at(const std::string& path, bool follow) {
    const windows::Handle handle = open_for_metadata(long_path(path), follow);
    if (!handle.valid()) return failure_on(path);
    FileStatus status;
    if (const Status read = windows::status_of_handle(handle.get(), status, !follow); !read) {
        return error_at(read.error(), path);
    }
    return status;
}
}  // namespace

Expected<FileStatus> status_of(const std::string& path) { return status_at(path, true); }

Expected<FileStatus> link_status_of(const std::string& path) { return status_at(path, false); }

Expected<std::string> real_path(const std::string& path) {
    const windows::Handle handle = open_for_metadata(long_path(path), true);
    if (!handle.valid()) return failure_on(path);
    std::wstring resolved = windows::final_path(handle.get());
    if (resolved.empty()) return failure_on(path);
    return windows::narrow(windows::without_long_prefix(std::move(resolved)));
}

double modification_seconds(const FileStatus& status) {
    return static_cast<double>(status.modified_seconds) + static_cast<double>(status.modified_nanoseconds) / 1e9;
}

double status_change_seconds(const FileStatus& status) {
    return static_cast<double>(status.changed_seconds) + static_cast<double>(status.changed_nanoseconds) / 1e9;
}

std::string file_id_text(const FileStatus& status) {
    return std::to_string(status.device) + ":" + std::to_string(status.inode);
}

// Windows has no file systems whose files state sizes that are not their content.
bool on_pseudo_file_system(const std::string& /*path*/) { return false; }

// The Windows calls take full paths (a relative open would need the native
// API): no folder is held, and every path goes by itself.
FolderHandleCache::~FolderHandleCache() = default;

int FolderHandleCache::handle_for(std::string_view /*folder*/) { return -1; }

Expected<FileStatus> SiblingStatus::status_of(std::string_view path) { return link_status_of(std::string(path)); }

}  // namespace tws::os
