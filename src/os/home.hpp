#pragma once

#include <optional>
#include <string>

namespace tws::os {

// The user's home folder: $HOME when set, else the password database entry.
std::optional<std::string> home_dir();

}  // namespace tws::os
