#pragma once
// struct stat to FileStatus, shared by the Linux sources of this folder.

#include "os/file_status.hpp"

#include <sys/stat.h>

namespace tws::os {

inline FileStatus to_file_status(const struct stat& st) {
    FileStatus status;
    if (S_ISREG(st.st_mode)) {
        status.kind = FileKind::regular;
    } else if (S_ISDIR(st.st_mode)) {
        status.kind = FileKind::folder;
    }
    status.device = st.st_dev;
    status.inode = st.st_ino;
    status.size = static_cast<std::uint64_t>(st.st_size);
    return status;
}

}  // namespace tws::os
