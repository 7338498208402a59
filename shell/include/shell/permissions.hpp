#pragma once
// Which of the shell's own services each window may call. Operations are
// named "service:operation" (such as "dialog:open"); a window that is not
// listed may call nothing. Backend commands are not subject to this set.

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace shell {

class PermissionSet {
public:
    void allow(std::string_view window, std::initializer_list<std::string_view> operations);
    [[nodiscard]] bool allows(std::string_view window, std::string_view operation) const;

private:
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> m_allowed;
};

// The text a refused call rejects with.
std::string permission_error_text(std::string_view window, std::string_view operation);

}  // namespace shell
