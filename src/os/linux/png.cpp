/*
 * Writes pictures as PNG in memory through gdk-pixbuf. encode_png wraps raw RGBA pixels in a
 * pixbuf and hands it to png_of_pixbuf, which also serves callers that already have one.
 */
#include "os/png.hpp"

#include "base/glib_ptr.hpp"
#include "os/linux/png.hpp"

namespace tws::os {

Expected<std::vector<std::uint8_t>> png_of_pixbuf(GdkPixbuf* pixbuf, std::string_view failure) {
    glib::GErrorSlot error;
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", error.out(), nullptr)) {
        return Error{std::string(failure) + ": " + error.message()};
    }
    // Takes ownership before the copy, so the buffer is released even if the vector cannot be
    // allocated.
    const glib::GCharPtr owned(buffer);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

Expected<std::vector<std::uint8_t>> encode_png(std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> rgba) {
    // Must come first: the pixbuf is given only a pointer and a row length of width * 4, so it
    // cannot notice a short span itself.
    if (!fits_png(width, height, rgba.size())) return Error{"the pixels do not fill the picture's size"};
    // The pixbuf only borrows the pixels: nothing frees them, and the saver
    // only reads them.
    const auto pixbuf =
        glib::adopt(gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                             static_cast<int>(height), static_cast<int>(width * 4), nullptr, nullptr));
    if (!pixbuf) return Error{"the picture cannot be made"};
    return png_of_pixbuf(pixbuf.get(), "the picture cannot be written as PNG");
}

}  // namespace tws::os
