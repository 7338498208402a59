#pragma once
// The one PNG writer of this folder's sources, over the Windows Imaging
// Component: the icons' pixels and the thumbnails both go through it.

#include "base/error.hpp"

#include <wincodec.h>

#include <cstdint>
#include <vector>

namespace tws::os::windows {

// "<what> (HRESULT 0x...)".
Error imaging_error(const char* what, HRESULT code);

// The source's pixels as a PNG file of 32-bit BGRA pixels, by the component's
// own encoder.
HRESULT write_png(IWICImagingFactory* factory, IWICBitmapSource* source, std::vector<std::uint8_t>& png);

}  // namespace tws::os::windows
