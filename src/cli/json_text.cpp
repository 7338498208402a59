/*
 * Reads and writes JSON text for the command line, measuring the nesting before a value is built.
 */
#include "cli/json_text.hpp"

#include "shell/json.hpp"

namespace tws::cli {

Expected<Json> parse_json_text(std::string_view text) {
    switch (shell::json_shape(text, max_json_depth)) {
        case shell::JsonShape::fits:
            break;
        case shell::JsonShape::too_deep:
            return Error{"JSON nested too deeply (more than " + std::to_string(max_json_depth) + " levels)"};
        case shell::JsonShape::invalid:
            return Error{"not valid JSON"};
    }
    // The scan looks only at brackets and quotes, so [1,,2] passes it and is turned down here.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return Error{"not valid JSON"};
    }
    return value;
}

// Indent -1 keeps the output on one line.
std::string to_json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace tws::cli
