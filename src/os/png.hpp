#pragma once
// PNG files of pixels, written by the platform's own encoder (GdkPixbuf's
// PNG saver on Linux, the Windows Imaging Component's PNG encoder on Windows).

#include "base/error.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tws::os {

// Whether rgba holds exactly width × height pixels of 4 bytes, with sides
// the encoders take.
inline bool fits_png(std::uint32_t width, std::uint32_t height, std::size_t bytes) {
    constexpr std::uint32_t max_side = 1U << 15;
    return width > 0 && height > 0 && width <= max_side && height <= max_side &&
           bytes == std::size_t{width} * height * 4;
}

// An 8-bit RGBA PNG of `rgba` (rows top to bottom, 4 bytes a pixel, alpha not
// premultiplied); an error when the sizes do not fit (fits_png) or the
// encoder fails.
Expected<std::vector<std::uint8_t>> encode_png(std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> rgba);

}  // namespace tws::os
