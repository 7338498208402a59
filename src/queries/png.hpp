#pragma once
// PNG encoding of the icon pictures, and base64 to carry them in JSON.

#include <cstdint>
#include <string>
#include <vector>

namespace tws {

// An 8-bit RGBA PNG of `rgba` (rows top to bottom, 4 bytes a pixel, exactly
// width × height × 4 bytes); empty when the sizes do not match.
std::vector<std::uint8_t> encode_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba);

// Standard base64 with padding.
std::string to_base64(const std::vector<std::uint8_t>& bytes);

}  // namespace tws
