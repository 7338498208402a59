#pragma once
// Picture files for the thumbnail cases, written and read back with the
// platform's own image library (gdk-pixbuf on Linux, WIC on Windows).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tws::test {

// A width × height picture of one colour, in the format type ("png", "jpeg" or "bmp").
bool write_image(const std::string& path, int width, int height, const std::string& type);

// The size of the picture a PNG file's bytes decode to; {-1, -1} when they do not decode.
std::pair<int, int> decoded_png_size(const std::vector<std::uint8_t>& png);

}  // namespace tws::test
