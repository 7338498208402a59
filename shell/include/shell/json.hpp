#pragma once
// The shell speaks JSON with the page. Key order is kept as written.

#include <nlohmann/json.hpp>

#include <string>

namespace shell {

using Json = nlohmann::ordered_json;

// JSON text for embedding in a script or a reply; invalid UTF-8 is replaced
// rather than thrown on.
inline std::string to_json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace shell
