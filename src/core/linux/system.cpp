/*
 * Answers the engine's platform questions for Linux: a path has one kind of separator and a root
 * of at most one character, and GLib does the Unicode work.
 */
#include "core/system.hpp"

#include "base/glib_ptr.hpp"

namespace tws::system {

char preferred_separator() { return '/'; }

bool is_separator(char c) { return c == '/'; }

std::size_t root_length(std::string_view path) { return !path.empty() && path.front() == '/' ? 1 : 0; }

bool is_valid_utf8(std::string_view bytes) {
    return g_utf8_validate_len(bytes.data(), static_cast<gsize>(bytes.size()), nullptr) != 0;
}

std::string valid_utf8(std::string_view bytes) {
    // GLib hands back a newly allocated string, held by the GCharPtr while its text is copied into
    // the result.
    const glib::GCharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
    return std::string(valid.get());
}

std::string to_upper(std::string_view utf8_text) {
    const glib::GCharPtr upper(g_utf8_strup(utf8_text.data(), static_cast<gssize>(utf8_text.size())));
    return std::string(upper.get());
}

}  // namespace tws::system
