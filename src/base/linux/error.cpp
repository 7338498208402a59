/*
 * Turns errno values into message text and into the named conditions, with several codes sharing
 * one condition.
 */
#include "base/error.hpp"

#include <cerrno>
#include <cstring>

namespace tws {

std::string system_message(int code) {
    // The text is read through the returned pointer and copied into the std::string before buffer
    // goes away.
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    return strerror_r(code, buffer, sizeof buffer);
}

ErrorCondition condition_of(int code) {
    switch (code) {
        case EACCES:
        case EPERM:
            return ErrorCondition::permission_denied;
        case ENOENT:
        // A plain file used as a folder counts too: a/b is not found when a is a file.
        case ENOTDIR:
            return ErrorCondition::not_found;
        case EEXIST:
            return ErrorCondition::name_taken;
        case EXDEV:
            return ErrorCondition::other_file_system;
        case ESTALE:
            return ErrorCondition::changed_meanwhile;
        case ELOOP:
            return ErrorCondition::is_link;
        case EMLINK:
            return ErrorCondition::too_many_links;
        // ENOTSUP has the same value on Linux, so a second case for it would not compile.
        case EOPNOTSUPP:
            return ErrorCondition::not_supported;
        default:
            return ErrorCondition::other;
    }
}

}  // namespace tws
