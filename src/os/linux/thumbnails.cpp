#include "os/thumbnails.hpp"
#include "base/descriptor.hpp"
#include "base/glib_ptr.hpp"
#include "os/linux/png.hpp"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tws::os {

using tws::glib::adopt;
using tws::glib::GErrorSlot;

namespace {

// Formats decoded at the size asked for; the others are decoded whole
// before they are scaled, so their size is bounded.
bool decodes_at_scale(const char* format_name) {
    return std::strcmp(format_name, "jpeg") == 0 || std::strcmp(format_name, "svg") == 0;
}
constexpr std::uint64_t max_whole_pixels = std::uint64_t{64} * 1024 * 1024;

// The answer's text is the system's alone, as the page shows it; the path
// goes with the error all the same.
Error failure_on(int code, const std::string& path) {
    Error error = os_error(code);
    error.path = path;
    return error;
}

}  // namespace

Expected<std::optional<Thumbnail>> image_thumbnail(const std::string& path, int max_side) {
    // The last component is never followed; a FIFO must not block the open.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid()) {
        if (errno == ELOOP) return std::optional<Thumbnail>();
        return failure_on(errno, path);
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return failure_on(errno, path);
    if (!S_ISREG(st.st_mode)) return std::optional<Thumbnail>();
    // The decoders take a path: this one reaches the file just opened, so a
    // link swapped in meanwhile is not followed.
    const std::string opened = "/proc/self/fd/" + std::to_string(file.get());
    int width = 0;
    int height = 0;
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(opened.c_str(), &width, &height);
    if (format == nullptr || width <= 0 || height <= 0) return std::optional<Thumbnail>();
    const tws::glib::GCharPtr format_name(gdk_pixbuf_format_get_name(format));
    if (!decodes_at_scale(format_name.get()) &&
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > max_whole_pixels) {
        return std::optional<Thumbnail>();
    }
    const bool fits = width <= max_side && height <= max_side;
    GErrorSlot error;
    const auto pixbuf = adopt(gdk_pixbuf_new_from_file_at_scale(opened.c_str(), fits ? -1 : max_side,
                                                                fits ? -1 : max_side, TRUE, error.out()));
    if (!pixbuf) return Error{"the image cannot be read: " + error.message()};
    auto png = png_of_pixbuf(pixbuf.get(), "the thumbnail cannot be written");
    if (!png) return png.error();
    Thumbnail thumbnail;
    thumbnail.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf.get()));
    thumbnail.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf.get()));
    thumbnail.png = std::move(*png);
    return std::optional<Thumbnail>(std::move(thumbnail));
}

}  // namespace tws::os
