#pragma once
// The one PNG writer of this folder's sources: the icons' pixels and the
// thumbnails both go through it.

#include "base/error.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace tws::os {

// The pixbuf as a PNG file; on a failure, "<failure>: <the saver's message>".
Expected<std::vector<std::uint8_t>> png_of_pixbuf(GdkPixbuf* pixbuf, std::string_view failure);

}  // namespace tws::os
