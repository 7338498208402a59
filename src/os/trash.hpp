#pragma once
// The desktop's trash (freedesktop.org Trash specification): the file manager
// can restore what goes there. A file on the home trash's file system goes to
// the home trash ($XDG_DATA_HOME/Trash), any other to its volume's trash at
// the top of its file system. Where no trash can take a file, the move fails;
// the file is never deleted instead.

#include "core/error.hpp"
#include "os/file_operations.hpp"

#include <string>

namespace tws::os {

// Moves the entry name of folder (a link itself, not its target) to the
// trash. path is the path the caller knows it by, for messages; on failure
// the error text gives the reason and that path.
Status move_to_trash(const Folder& folder, const std::string& name, const std::string& path);

// The text of a restore record's Path: every byte but letters, digits, "-",
// "_", ".", "~" and "/" percent-encoded.
std::string trash_path_text(std::string_view path);

}  // namespace tws::os
