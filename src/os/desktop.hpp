#pragma once
// Handing a file to the desktop: open it, or show it in its folder. Neither
// waits for the program it starts, and no command interpreter sees the path.

#include "base/error.hpp"

#include <string>

namespace tws::os {

// Opens the file with the default application for its type.
Status open_with_default_application(const std::string& path);

// Shows the file, selected, in the file manager; where no file manager
// answers, opens its folder with the default application for folders.
Status show_in_folder(const std::string& path);

}  // namespace tws::os
