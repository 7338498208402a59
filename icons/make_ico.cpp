// twinsweep_make_ico SVG ICO SIZE...: renders the SVG at each size into one
// Windows icon file. Sizes below 256 are stored as 32-bit bitmaps (BGRA
// rows bottom-up, then an all-clear AND mask: the alpha channel carries the
// shape), 256 as PNG, as Windows' own icons are.

#include "render_svg.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFFU));
    out.push_back(static_cast<unsigned char>((value >> 8U) & 0xFFU));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFFU);
    put16(out, value >> 16U);
}

// A BITMAPINFOHEADER image of twice the height (colour rows, then the mask).
Bytes bitmap_entry(GdkPixbuf* pixbuf, std::uint32_t size) {
    Bytes out;
    const std::uint32_t mask_row = (size + 31U) / 32U * 4U;
    put32(out, 40);         // header size
    put32(out, size);       // width
    put32(out, size * 2U);  // height of colour and mask together
    put16(out, 1);          // planes
    put16(out, 32);         // bits per pixel
    put32(out, 0);          // BI_RGB
    put32(out, size * size * 4U + mask_row * size);
    for (int i = 0; i < 4; ++i) {
        put32(out, 0);  // resolution and palette: unused
    }
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const auto channels = static_cast<std::size_t>(gdk_pixbuf_get_n_channels(pixbuf));
    for (std::uint32_t row = size; row-- > 0;) {
        for (std::uint32_t column = 0; column < size; ++column) {
            const guchar* pixel = pixels + row * stride + column * channels;
            out.insert(out.end(), {pixel[2], pixel[1], pixel[0], channels == 4 ? pixel[3] : guchar{255}});
        }
    }
    out.resize(out.size() + static_cast<std::size_t>(mask_row) * size, 0);
    return out;
}

Bytes png_entry(GdkPixbuf* pixbuf) {
    gchar* buffer = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "png", &error, nullptr) == FALSE) {
        std::fprintf(stderr, "cannot encode a PNG: %s\n", error->message);
        g_error_free(error);
        std::exit(1);
    }
    Bytes out(buffer, buffer + length);
    g_free(buffer);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: twinsweep_make_ico SVG ICO SIZE...\n", stderr);
        return 2;
    }
    std::vector<Bytes> images;
    std::vector<std::uint32_t> sizes;
    for (int arg = 3; arg < argc; ++arg) {
        const int size = std::atoi(argv[arg]);
        if (size < 1 || size > 256) {
            std::fprintf(stderr, "not an icon size: %s\n", argv[arg]);
            return 2;
        }
        GdkPixbuf* pixbuf = render_svg_or_exit(argv[1], size);
        const auto side = static_cast<std::uint32_t>(size);
        images.push_back(side == 256 ? png_entry(pixbuf) : bitmap_entry(pixbuf, side));
        sizes.push_back(side);
        g_object_unref(pixbuf);
    }
    Bytes out;
    put16(out, 0);  // reserved
    put16(out, 1);  // an icon, not a cursor
    put16(out, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<unsigned char>(sizes[i] & 0xFFU));  // 256 is written 0
        out.push_back(static_cast<unsigned char>(sizes[i] & 0xFFU));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(out, 1);   // planes
        put16(out, 32);  // bits per pixel
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const Bytes& image : images) {
        out.insert(out.end(), image.begin(), image.end());
    }
    std::ofstream file(argv[2], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
