#include "os/icons.hpp"
#include "os/url_launcher.hpp"
#include "queries/queries.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace tws {

void to_json(Json& json, const IconImage& image) {
    json = Json::object();
    json["width"] = image.width;
    json["height"] = image.height;
    json["rgba"] = image.rgba;
}

std::optional<IconImage> get_system_icon(const std::string& path) {
    auto pixels = os::file_icon(path, system_icon_size);
    if (!pixels) {
        return std::nullopt;
    }
    return IconImage{pixels->width, pixels->height, std::move(pixels->rgba)};
}

namespace {

// The scheme of an absolute URI (RFC 3986: a letter, then letters, digits,
// "+", "-", "."), lower-cased; "" when there is none.
std::string uri_scheme(const std::string& uri) {
    const auto colon = uri.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(uri[0]))) return {};
    std::string scheme;
    for (const char c : uri.substr(0, colon)) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '+' && c != '-' && c != '.') return {};
        scheme.push_back(static_cast<char>(std::tolower(byte)));
    }
    return scheme;
}

}  // namespace

Status open_url(const std::string& url) {
    constexpr std::array allowed = {"http", "https", "mailto"};
    const std::string scheme = uri_scheme(url);
    if (std::find(allowed.begin(), allowed.end(), scheme) == allowed.end()) {
        return Error{"Refused to open " + url + ": only http, https and mailto addresses are opened"};
    }
    return os::launch_default_handler(url);
}

}  // namespace tws
