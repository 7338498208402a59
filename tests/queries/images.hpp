#pragma once
// Picture files for the thumbnail cases, written and read back with the
// platform's own image library (gdk-pixbuf on Linux, WIC on Windows).

#include <cstdint>
#include <string>
#include <vector>

namespace tws::test {

// A width × height picture of one colour, in the format type ("png", "jpeg" or "bmp").
bool write_image(const std::string& path, int width, int height, const std::string& type);

// A PNG file's picture as the platform's decoder reads it: its size and its
// pixels as RGBA rows, top to bottom; -1 × -1 and no pixels when the bytes do
// not decode.
struct DecodedPng {
    int width = -1;
    int height = -1;
    std::vector<std::uint8_t> rgba;
};
DecodedPng decode_png(const std::vector<std::uint8_t>& png);

}  // namespace tws::test
