#pragma once
// The desktop's trash (freedesktop.org Trash specification): the file manager
// can restore what goes there. Where no trash can take a file, the move fails;
// the file is never deleted instead.

#include "core/error.hpp"

#include <string>

namespace tws::os {

// On failure the error text gives the reason and the path.
Status move_to_trash(const std::string& path);

}  // namespace tws::os
