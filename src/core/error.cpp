#include "core/error.hpp"

#include <cerrno>
#include <cstring>

namespace tws {

std::string os_error_text(int errno_value) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(errno_value, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(errno_value) + ")";
}

namespace {
ErrorCondition condition_of(int errno_value) {
    switch (errno_value) {
        case EEXIST:
            return ErrorCondition::name_taken;
        case EXDEV:
            return ErrorCondition::other_file_system;
        case ESTALE:
            return ErrorCondition::changed_meanwhile;
        default:
            return ErrorCondition::other;
    }
}
}  // namespace

Error os_error(int errno_value, const std::string& path) {
    return error_at(Error{os_error_text(errno_value), condition_of(errno_value)}, path);
}

Error error_at(Error error, std::string_view path) {
    if (!path.empty()) {
        error.message += ": ";
        error.message += path;
    }
    return error;
}

}  // namespace tws
