/*
 * Builds the errors for failed system calls: the system's text with its number, a condition that
 * callers can test, and the path. os_error joins the three, and error_at can also add a path to an
 * error made elsewhere.
 */
#include "core/error.hpp"

#include "core/system.hpp"

namespace tws {

std::string os_error_text(int errno_value) {
    return system::error_message(errno_value) + " (os error " + std::to_string(errno_value) + ")";
}

namespace {
// A kind without a case here becomes other, so a new one needs its own case before callers can
// tell it apart.
ErrorCondition condition_of(int errno_value) {
    switch (system::error_kind(errno_value)) {
        case system::ErrorKind::name_taken:
            return ErrorCondition::name_taken;
        case system::ErrorKind::other_file_system:
            return ErrorCondition::other_file_system;
        case system::ErrorKind::changed_meanwhile:
            return ErrorCondition::changed_meanwhile;
        case system::ErrorKind::too_many_links:
            return ErrorCondition::too_many_links;
        case system::ErrorKind::not_supported:
            return ErrorCondition::not_supported;
        case system::ErrorKind::not_found:
            return ErrorCondition::not_found;
        default:
            return ErrorCondition::other;
    }
}
}  // namespace

Error os_error(int errno_value, const std::string& path) {
    return error_at(Error{os_error_text(errno_value), condition_of(errno_value)}, path);
}

// Works on its own copy and changes the message alone, so the condition is kept.
Error error_at(Error error, std::string_view path) {
    if (!path.empty()) {
        error.message += ": ";
        error.message += path;
    }
    return error;
}

}  // namespace tws
