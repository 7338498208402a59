#pragma once
// JSON text, as the shell speaks it with the page and the command line
// reads and writes it. Key order is kept as written.

#include "base/error.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tws {

using Json = nlohmann::ordered_json;

// JSON text for embedding in a script or a reply; invalid UTF-8 is replaced
// rather than thrown on.
inline std::string to_json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The characters escaped inside a single-quoted JavaScript string literal,
// beside the line separators, and their escapes.
inline constexpr std::array<std::pair<char, std::string_view>, 4> js_escapes{
    {{'\\', "\\\\"}, {'\'', "\\'"}, {'\n', "\\n"}, {'\r', "\\r"}}};

// Appends text as a single-quoted JavaScript string literal. A script that
// hands the page JSON.parse('...') of a large value runs several times faster
// than one that spells the value out as an object literal, which the page
// would have to compile. Line terminators are escaped as well: older engines
// end a string at U+2028 and U+2029 (E2 80 A8 and E2 80 A9).
inline void append_js_string_literal(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size() + text.size() / 64 + 2);
    out.push_back('\'');
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t special = text.find_first_of("\\'\n\r\xE2", from);
        if (special == std::string_view::npos) {
            out.append(text.substr(from));
            break;
        }
        out.append(text.substr(from, special - from));
        const std::string_view rest = text.substr(special);
        if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
            out.append(rest[2] == '\xA8' ? "\\u2028" : "\\u2029");
            from = special + 3;
            continue;
        }
        const auto escape = std::find_if(js_escapes.begin(), js_escapes.end(),
                                         [&](const auto& entry) { return entry.first == text[special]; });
        if (escape == js_escapes.end()) {
            out.push_back(text[special]);  // an E2 that starts another character
        } else {
            out.append(escape->second);
        }
        from = special + 1;
    }
    out.push_back('\'');
}

enum class JsonShape { fits, too_deep, invalid };

// Reads the text without building anything, only to learn how deep it nests:
// building or copying a value recurses once per level, so untrusted text is
// measured first. Brackets are counted outside strings, and a string is
// skipped by looking for its closing quote alone, which keeps a message of
// megabytes cheap. `invalid` means unbalanced brackets or an unclosed string;
// whether the rest is JSON is for the parser that follows to say.
inline JsonShape json_shape(std::string_view text, std::size_t max_depth) {
    std::size_t depth = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        switch (text[at]) {
            case '"':
                // The closing quote is the first one after an even run of backslashes.
                for (;;) {
                    at = text.find('"', at + 1);
                    if (at == std::string_view::npos) {
                        return JsonShape::invalid;
                    }
                    std::size_t backslashes = 0;
                    while (text[at - 1 - backslashes] == '\\') {
                        ++backslashes;
                    }
                    if (backslashes % 2 == 0) {
                        break;
                    }
                }
                break;
            case '[':
            case '{':
                if (++depth > max_depth) {
                    return JsonShape::too_deep;
                }
                break;
            case ']':
            case '}':
                if (depth == 0) {
                    return JsonShape::invalid;
                }
                --depth;
                break;
            default:
                break;
        }
    }
    return depth == 0 ? JsonShape::fits : JsonShape::invalid;
}

// How deep untrusted JSON text may nest by default.
inline constexpr std::size_t max_json_depth = 64;

// The value, or "not valid JSON" / "JSON nested too deeply (more than N
// levels)": the depth is measured before anything is built.
Expected<Json> parse_json_text(std::string_view text, std::size_t max_depth = max_json_depth);

}  // namespace tws
