#include "os/icons.hpp"
#include "os/png.hpp"
#include "os/url_launcher.hpp"
#include "queries/base64.hpp"
#include "queries/queries.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace tws {

void to_json(Json& json, const IconImage& image) {
    json = Json::object();
    json["width"] = image.width;
    json["height"] = image.height;
    // PNG in base64: a few kilobytes of text where the pixels as a list of
    // numbers took some sixty, and the page shows it without redrawing it.
    json["png"] = to_base64(image.png);
}

std::optional<IconImage> get_system_icon(const std::string& path) {
    auto pixels = os::file_icon(path, system_icon_size);
    if (!pixels) {
        return std::nullopt;
    }
    auto png = os::encode_png(pixels->width, pixels->height, pixels->rgba);
    if (!png) {
        return std::nullopt;
    }
    return IconImage{pixels->width, pixels->height, std::move(*png)};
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

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// One round of %XX decoding; malformed escapes stay as they are.
std::string percent_decoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

bool names_attachment_field(std::string_view fields) {
    while (!fields.empty()) {
        const auto end = fields.find_first_of("&;?");
        const std::string_view field = fields.substr(0, end);
        std::string name(field.substr(0, field.find('=')));
        const auto first = name.find_first_not_of(" \t\r\n");
        const auto last = name.find_last_not_of(" \t\r\n");
        name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "attach" || name == "attachment") return true;
        if (end == std::string_view::npos) break;
        fields.remove_prefix(end + 1);
    }
    return false;
}

// Mail programs attach local files named by an attach or attachment field: a
// page could have them send the person's files away. The address is read as
// given and after each round of decoding, as a program may decode before or
// after splitting it, or more than once.
bool mailto_asks_for_attachment(const std::string& url) {
    constexpr int max_decoding_rounds = 8;
    std::string text = url.substr(url.find(':') + 1);
    for (int round = 0; round <= max_decoding_rounds; ++round) {
        const auto query = text.find('?');
        if (query != std::string::npos && names_attachment_field(std::string_view(text).substr(query + 1))) {
            return true;
        }
        std::string decoded = percent_decoded(text);
        if (decoded == text) return false;
        text = std::move(decoded);
    }
    return true;  // encoded over and over: no honest address does that
}

}  // namespace

Status check_url_to_open(const std::string& url) {
    constexpr std::array allowed = {"http", "https", "mailto"};
    const std::string scheme = uri_scheme(url);
    if (std::find(allowed.begin(), allowed.end(), scheme) == allowed.end()) {
        return Error{"Refused to open " + url + ": only http, https and mailto addresses are opened"};
    }
    if (scheme == "mailto" && mailto_asks_for_attachment(url)) {
        return Error{"Refused to open " + url + ": mail addresses that attach files are not opened"};
    }
    return Ok{};
}

Status open_url(const std::string& url) {
    Status allowed = check_url_to_open(url);
    if (!allowed) return allowed;
    return os::launch_default_handler(url);
}

}  // namespace tws
