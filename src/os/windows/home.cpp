#include "os/home.hpp"

#include "os/windows/wide.hpp"

#include <knownfolders.h>

namespace tws::os {

// The user's profile folder (C:\Users\<name>).
std::optional<std::string> home_dir() { return windows::known_folder(FOLDERID_Profile); }

}  // namespace tws::os
