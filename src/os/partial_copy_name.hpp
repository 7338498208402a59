#pragma once

#include <string>
#include <string_view>

// The names of the copies a move makes before it gives them their final
// name: the same on every platform, so the leftovers of an interrupted move
// are found and removed by the next move into that folder.
namespace tws::os {

// partial_copy_prefix (os/file_operations.hpp) and six letters or digits.
bool is_partial_copy_name(std::string_view name);
std::string random_partial_copy_name();

// held_entry_prefix (os/file_operations.hpp) and six letters or digits: the
// private name an action gives a file while it checks it. Unlike a partial
// copy, such an entry is the person's own file and is never removed as a
// leftover.
std::string random_held_name();

}  // namespace tws::os
