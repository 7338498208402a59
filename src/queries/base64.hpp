#pragma once
// Base64, to carry the pictures' PNG files in JSON.

#include <cstdint>
#include <string>
#include <vector>

namespace tws {

// Standard base64 with padding.
std::string to_base64(const std::vector<std::uint8_t>& bytes);

}  // namespace tws
