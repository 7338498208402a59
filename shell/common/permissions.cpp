/*
 * Keeps, for each window, the set of operation names it may call, and words the two refusals a
 * caller can send back. A window without an entry is allowed nothing.
 */
#include "shell/permissions.hpp"

#include "shell/operations.hpp"

namespace shell {

void PermissionSet::allow(std::string_view window, std::initializer_list<std::string_view> operations) {
    // The entry is made on first use; later calls add to it, and a repeated name changes nothing.
    auto& allowed = m_allowed[std::string(window)];
    for (const std::string_view operation : operations) {
        allowed.emplace(operation);
    }
}

bool PermissionSet::allows(std::string_view window, std::string_view operation) const {
    const auto it = m_allowed.find(window);
    return it != m_allowed.end() && it->second.contains(operation);
}

std::string permission_error_text(std::string_view window, std::string_view operation) {
    return "permission denied: `" + std::string(operation) + "` is not allowed in window `" + std::string(window) + "`";
}

std::string unknown_operation_text(std::string_view operation) {
    return "unknown operation `" + std::string(operation) + "`";
}

}  // namespace shell
