#pragma once
// The product SVG rendered square at one size through gdk-pixbuf's SVG
// loader (librsvg), for the build's icon tools; they end on failure.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

inline GdkPixbuf* render_svg_or_exit(const char* svg, int size) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_size(svg, size, size, &error);
    if (pixbuf == nullptr) {
        std::fprintf(stderr, "cannot render %s: %s\n", svg, error->message);
        g_error_free(error);
        std::exit(1);
    }
    return pixbuf;
}
