#pragma once
// The shell speaks JSON with the page. Key order is kept as written.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace shell {

using Json = nlohmann::ordered_json;

// What a command or a service call answers: a JSON value, or an error text
// that rejects the page's promise.
struct Answer {
    bool ok = true;
    Json value;
    std::string error;

    static Answer success(Json value = nullptr) { return Answer{true, std::move(value), {}}; }
    static Answer failure(std::string text) { return Answer{false, nullptr, std::move(text)}; }
};

// JSON text for embedding in a script or a reply; invalid UTF-8 is replaced
// rather than thrown on.
inline std::string to_json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace shell
