#pragma once
// What the app's own scheme answers for a request: the embedded file with
// its type, and the security policy on pages. The web view only carries the
// answer out.

#include "shell/assets.hpp"
#include "shell/policy.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

// True when the URI is one of the origin's pages: the origin ("SCHEME://localhost")
// followed by "/". A longer host such as "SCHEME://localhost.example/" is not.
[[nodiscard]] bool is_own_page(std::string_view origin, std::string_view uri);

struct SchemeResponse {
    int status = 200;
    std::string content_type;
    std::string body;
    std::optional<std::string> security_policy;  // pages only
};

struct SchemeSite {
    std::string origin;
    const AssetTable* assets = nullptr;
    std::span<const PolicyDirective> policy;
    // Hash sources of the scripts the shell injects into every page.
    std::span<const std::string> shell_script_hashes;
};

// 404 for anything but an exact asset path of the site's origin, 500 for a
// damaged asset.
SchemeResponse answer_scheme_request(const SchemeSite& site, std::string_view uri, std::string_view path);

}  // namespace shell
