/*
 * Supplies the Linux answers to the platform questions of the core: path syntax, UTF-8 handling
 * through GLib, and the meaning of errno codes.
 */
#include "core/system.hpp"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace tws::system {

char preferred_separator() { return '/'; }

bool is_separator(char c) { return c == '/'; }

// "/usr" gives 1; "usr" and an empty path give 0.
std::size_t root_length(std::string_view path) { return !path.empty() && path.front() == '/' ? 1 : 0; }

namespace {
struct GFreeDeleter {
    void operator()(gchar* p) const noexcept { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
}  // namespace

// A NUL byte within the given length counts as invalid.
bool is_valid_utf8(std::string_view bytes) {
    return g_utf8_validate_len(bytes.data(), static_cast<gsize>(bytes.size()), nullptr) != 0;
}

// Invalid bytes become U+FFFD, so the result can be longer than the input.
std::string valid_utf8(std::string_view bytes) {
    GCharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
    return std::string(valid.get());
}

// Expects valid UTF-8. The length can change, as "ß" becomes "SS".
std::string to_upper(std::string_view utf8_text) {
    GCharPtr upper(g_utf8_strup(utf8_text.data(), static_cast<gssize>(utf8_text.size())));
    return std::string(upper.get());
}

std::string error_message(int code) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    return strerror_r(code, buffer, sizeof buffer);
}

ErrorKind error_kind(int code) {
    switch (code) {
        case EACCES:
        case EPERM:
            return ErrorKind::permission_denied;
        case ENOENT:
        // A parent that is a file means nothing can exist below it.
        case ENOTDIR:
            return ErrorKind::not_found;
        case EEXIST:
            return ErrorKind::name_taken;
        case EXDEV:
            return ErrorKind::other_file_system;
        case ESTALE:
            return ErrorKind::changed_meanwhile;
        // An open with O_NOFOLLOW answers ELOOP when the last component is a link.
        case ELOOP:
            return ErrorKind::is_link;
        case EMLINK:
            return ErrorKind::too_many_links;
        case EOPNOTSUPP:
            return ErrorKind::not_supported;
        default:
            return ErrorKind::other;
    }
}

}  // namespace tws::system
