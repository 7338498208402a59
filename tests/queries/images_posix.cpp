/*
 * Writes one-colour pictures and decodes PNG bytes through gdk-pixbuf, giving the tests a decoder
 * independent of the code they check. Failure is told by the result, false or a size of -1 × -1.
 */
#include "images.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>

namespace tws::test {

bool write_image(const std::string& path, int width, int height, const std::string& type) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, 0x3366ccff);
    const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), type.c_str(), nullptr, nullptr) != FALSE;
    g_object_unref(pixbuf);
    return saved;
}

DecodedPng decode_png(const std::vector<std::uint8_t>& png) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    const bool loaded = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) != FALSE;
    // Closing parses what is still pending, so a truncated file may fail only here; it is done
    // even after a failed write.
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
    // The pixbuf belongs to the loader, so the loader is released only after the pixels are
    // copied.
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    DecodedPng decoded;
    if (loaded && closed && pixbuf != nullptr && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        decoded.width = gdk_pixbuf_get_width(pixbuf);
        decoded.height = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guint8* rows = gdk_pixbuf_read_pixels(pixbuf);
        for (int y = 0; y < decoded.height; ++y) {
            for (int x = 0; x < decoded.width; ++x) {
                // Rows can be padded, so the offset uses the stride and not width * channels.
                const guint8* pixel = rows + (static_cast<std::ptrdiff_t>(y) * stride) + (x * channels);
                decoded.rgba.insert(decoded.rgba.end(), pixel, pixel + 3);
                decoded.rgba.push_back(channels == 4 ? pixel[3] : 255);
            }
        }
    }
    g_object_unref(loader);
    return decoded;
}

}  // namespace tws::test
