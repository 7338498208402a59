#pragma once
// The shell speaks JSON with the page. Key order is kept as written.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

using Json = nlohmann::ordered_json;

// JSON text for embedding in a script or a reply; invalid UTF-8 is replaced
// rather than thrown on.
inline std::string to_json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

enum class JsonShape { fits, too_deep, invalid };

// Reads the text without building anything, only to learn whether it is JSON
// nested at most max_depth deep: building or copying a value recurses once per
// level, so untrusted text is measured first. The reader keeps its own stack.
inline JsonShape json_shape(std::string_view text, std::size_t max_depth) {
    class DepthScan final : public nlohmann::json_sax<Json> {
    public:
        explicit DepthScan(std::size_t limit) : m_limit(limit) {}
        bool null() override { return true; }
        bool boolean(bool /*value*/) override { return true; }
        bool number_integer(number_integer_t /*value*/) override { return true; }
        bool number_unsigned(number_unsigned_t /*value*/) override { return true; }
        bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return true; }
        bool string(string_t& /*value*/) override { return true; }
        bool binary(binary_t& /*value*/) override { return true; }
        bool key(string_t& /*value*/) override { return true; }
        bool start_object(std::size_t /*size*/) override { return enter(); }
        bool end_object() override { return leave(); }
        bool start_array(std::size_t /*size*/) override { return enter(); }
        bool end_array() override { return leave(); }
        bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                         const nlohmann::detail::exception& /*error*/) override {
            return false;
        }
        bool too_deep = false;

    private:
        bool enter() {
            too_deep = ++m_depth > m_limit;
            return !too_deep;
        }
        bool leave() {
            --m_depth;
            return true;
        }
        std::size_t m_limit;
        std::size_t m_depth = 0;
    };
    DepthScan scan(max_depth);
    if (Json::sax_parse(text, &scan, Json::input_format_t::json, true, false)) return JsonShape::fits;
    return scan.too_deep ? JsonShape::too_deep : JsonShape::invalid;
}

}  // namespace shell
