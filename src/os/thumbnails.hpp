#pragma once
// Small pictures of image files, decoded at their small size.

#include "base/error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tws::os {

struct Thumbnail {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> png;  // the picture as a PNG file
};

// The image scaled to fit max_side × max_side (aspect kept, never enlarged).
// nullopt when the entry is not a regular file (a link is not followed), its
// format has no decoder here, or it is too large to decode at a small size.
// An error when it cannot be read or decoded.
Expected<std::optional<Thumbnail>> image_thumbnail(const std::string& path, int max_side);

}  // namespace tws::os
