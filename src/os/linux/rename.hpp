#pragma once
// Renaming without ever replacing, shared by the Linux sources of this folder.

#include "base/error.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2, RENAME_NOREPLACE

namespace tws::os {

// Moves from_dir/from to to_dir/to unless something is there (name_taken).
// A failure is the system's error, without a path. File systems without
// RENAME_NOREPLACE (FUSE and some network file systems answer EINVAL) get a
// hard link under the new name, which refuses to replace as well, and then
// the removal of the old name; a removal that fails takes the link back.
// Meant for files and links, not folders.
inline Status rename_at_no_replace(int from_dir, const char* from, int to_dir, const char* to) {
    if (::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return Ok{};
    if (errno != EINVAL) return os_error(errno);
    if (::linkat(from_dir, from, to_dir, to, 0) != 0) return os_error(errno);
    if (::unlinkat(from_dir, from, 0) != 0) {
        const int error = errno;
        ::unlinkat(to_dir, to, 0);
        return os_error(error);
    }
    return Ok{};
}

}  // namespace tws::os
