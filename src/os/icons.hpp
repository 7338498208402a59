#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tws::os {

struct IconPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// The content-type icon of the path (links followed) from the icon theme, at
// size × size pixels; nullopt where there is none. Safe to call from any
// thread: the theme lives on one thread of its own and serves one request at a
// time. Needs no display.
std::optional<IconPixels> file_icon(const std::string& path, int size);

}  // namespace tws::os
