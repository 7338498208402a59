#include "core/error.hpp"

#include <cstring>

namespace tws {

std::string os_error_text(int errno_value) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(errno_value, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(errno_value) + ")";
}

Error os_error(int errno_value, const std::string& path) {
    std::string message = os_error_text(errno_value);
    if (!path.empty()) {
        message += ": " + path;
    }
    return Error{std::move(message)};
}

}  // namespace tws
