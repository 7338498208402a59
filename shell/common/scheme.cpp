/*
 * Answers a request on the app's scheme from the embedded assets: 404 for a foreign origin or an
 * unknown path, 500 when an asset does not decompress, else 200. An HTML page also carries the
 * policy built from its own script hashes and the shell's.
 */
#include "shell/scheme.hpp"

#include <utility>

namespace shell {

bool is_own_page(std::string_view origin, std::string_view uri) {
    return uri.starts_with(origin) && uri.size() > origin.size() && uri[origin.size()] == '/';
}

SchemeResponse answer_scheme_request(const SchemeSite& site, std::string_view uri, std::string_view path) {
    const Asset* asset = site.assets != nullptr && is_own_page(site.origin, uri) ? site.assets->find(path) : nullptr;
    if (asset == nullptr) {
        return SchemeResponse{404, "text/plain", "not found", std::nullopt};
    }
    auto bytes = decompress(*asset);
    if (!bytes) {
        return SchemeResponse{500, "text/plain", "damaged asset", std::nullopt};
    }
    const std::string type(content_type(asset->path));
    if (!is_html(asset->path)) {
        return SchemeResponse{200, type, std::move(*bytes), std::nullopt};
    }
    return SchemeResponse{200, type + "; charset=utf-8", std::move(*bytes),
                          policy_text(site.policy, asset->script_hashes, site.shell_script_hashes)};
}

}  // namespace shell
