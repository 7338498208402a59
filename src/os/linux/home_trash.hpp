#pragma once
// Where the home trash lies, shared by the Linux sources that move files
// there and those that keep the scan out of it.

#include <optional>
#include <string>

namespace tws::os {

// $XDG_DATA_HOME/Trash, else ~/.local/share/Trash: a relative $XDG_DATA_HOME
// is ignored, as the base directory rules say. nullopt without a home folder.
std::optional<std::string> home_trash_path();

}  // namespace tws::os
