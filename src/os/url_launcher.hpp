#pragma once

#include "base/error.hpp"

#include <string>

namespace tws::os {

// Hands the URI to the desktop's default handler for its scheme, as one
// value that no command interpreter parses, and does not wait for it.
Status launch_default_handler(const std::string& uri);

}  // namespace tws::os
