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
// thread, and needs no display. The theme is only used from a main loop:
// where a thread runs the default main context (GTK's, in the desktop
// application) the lookup runs there and the caller waits for it; without
// one, a thread of its own runs a private main context for the lookups.
std::optional<IconPixels> file_icon(const std::string& path, int size);

}  // namespace tws::os
