#pragma once

#include <cstdint>
#include <string>

namespace tws::os {

// The sum of the lengths of the regular files anywhere below a folder. Links
// are not followed and not counted; unreadable folders and entries are left
// out silently.
std::uint64_t regular_file_bytes_below(const std::string& folder);

}  // namespace tws::os
