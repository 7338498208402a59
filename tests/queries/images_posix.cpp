#include "images.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace tws::test {

bool write_image(const std::string& path, int width, int height, const std::string& type) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, 0x3366ccff);
    const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), type.c_str(), nullptr, nullptr) != FALSE;
    g_object_unref(pixbuf);
    return saved;
}

std::pair<int, int> decoded_png_size(const std::vector<std::uint8_t>& png) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    const bool loaded = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) != FALSE;
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    std::pair<int, int> size{-1, -1};
    if (loaded && closed && pixbuf != nullptr) size = {gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)};
    g_object_unref(loader);
    return size;
}

}  // namespace tws::test
