/*
 * Translates the system's stat record into the FileStatus that the path lookups return.
 */
#pragma once
// struct stat to FileStatus, shared by the Linux sources of this folder.

#include "os/file_status.hpp"

#include <sys/stat.h>

namespace tws::os {

// Anything but a regular file, folder or link, such as a socket, keeps the kind a new FileStatus
// starts with.
inline FileStatus to_file_status(const struct stat& st) {
    FileStatus status;
    if (S_ISREG(st.st_mode)) {
        status.kind = FileKind::regular;
    } else if (S_ISDIR(st.st_mode)) {
        status.kind = FileKind::folder;
    } else if (S_ISLNK(st.st_mode)) {
        // Reached only for records from a lookup that does not follow links.
        status.kind = FileKind::link;
    }
    status.device = st.st_dev;
    status.inode = st.st_ino;
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.modified_seconds = st.st_mtim.tv_sec;
    // Nanoseconds stay below one billion, so 32 bits hold them.
    status.modified_nanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
    status.changed_seconds = st.st_ctim.tv_sec;
    status.changed_nanoseconds = static_cast<std::uint32_t>(st.st_ctim.tv_nsec);
    return status;
}

}  // namespace tws::os
