#pragma once
// The file operations of the file actions. Each answers 0 on success or the
// errno of the failure, so callers can tell a taken name (EEXIST) from a real
// failure and render the text themselves (os_error_text).

#include <string>

namespace tws::os {

// unlink: removes a file or a link, never a folder (EISDIR).
int remove_file(const std::string& path);

// Renames within one file system; never replaces an existing destination
// (EEXIST), fails across file systems (EXDEV).
int rename_no_replace(const std::string& from, const std::string& to);

// Copies a regular file to a destination that must not exist yet (EEXIST).
// The copy keeps the permission bits and the access and modification times,
// and is flushed to disk before this returns success. A copy that fails
// part-way is removed again. A folder fails with EISDIR.
int copy_file_exclusive(const std::string& from, const std::string& to);

}  // namespace tws::os
