/*
 * Builds errors from system codes or extends existing ones; os_error hands its result to error_at,
 * which alone adds paths.
 */
#include "base/error.hpp"

namespace tws {

std::string os_error_text(int code) { return system_message(code) + " (os error " + std::to_string(code) + ")"; }

Error os_error(int code, const std::string& path) {
    return error_at(Error{os_error_text(code), condition_of(code), code, {}}, path);
}

Error error_at(Error error, std::string_view path) {
    if (!path.empty()) {
        error.message += ": ";
        error.message += path;
        // A second call lengthens the message again but keeps the first path.
        if (error.path.empty()) error.path = path;
    }
    return error;
}

}  // namespace tws
