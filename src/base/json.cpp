/*
 * Parses text in two passes, a depth scan and then the real parse, and turns a failure of either
 * into an Error.
 */
#include "base/json.hpp"

namespace tws {

Expected<Json> parse_json_text(std::string_view text, std::size_t max_depth) {
    switch (json_shape(text, max_depth)) {
        case JsonShape::fits:
            break;
        case JsonShape::too_deep:
            return Error{"JSON nested too deeply (more than " + std::to_string(max_depth) + " levels)"};
        case JsonShape::invalid:
            return Error{"not valid JSON"};
    }
    // With exceptions off, a syntax error comes back as a discarded value.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return Error{"not valid JSON"};
    return value;
}

}  // namespace tws
