// twinsweep_render_icon SVG SIZE PNG: renders the SVG into a square PNG
// through gdk-pixbuf's SVG loader (librsvg).

#include "render_svg.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: twinsweep_render_icon SVG SIZE PNG\n", stderr);
        return 2;
    }
    // Text that atoi cannot read as a number becomes size 0 here; no range is checked before
    // rendering.
    GdkPixbuf* pixbuf = render_svg_or_exit(argv[1], std::atoi(argv[2]));
    GError* error = nullptr;
    gchar* folder = g_path_get_dirname(argv[3]);
    // The result is ignored because a folder that could not be made shows up as a failed save just
    // below.
    g_mkdir_with_parents(folder, 0755);
    g_free(folder);
    const bool saved = gdk_pixbuf_save(pixbuf, argv[3], "png", &error, nullptr) != FALSE;
    // Released before the result is examined, so both exits are covered.
    g_object_unref(pixbuf);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[3], error->message);
        g_error_free(error);
        return 1;
    }
    return 0;
}
