#include "cli/json_text.hpp"

namespace tws::cli {

namespace {

// Checks syntax and depth without building anything: the parse after it only
// runs on text that is known to be shallow.
class DepthCheck final : public nlohmann::json_sax<Json> {
public:
    bool null() override { return true; }
    bool boolean(bool /*value*/) override { return true; }
    bool number_integer(number_integer_t /*value*/) override { return true; }
    bool number_unsigned(number_unsigned_t /*value*/) override { return true; }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return true; }
    bool string(string_t& /*value*/) override { return true; }
    bool binary(binary_t& /*value*/) override { return true; }
    bool key(string_t& /*value*/) override { return true; }
    bool start_object(std::size_t /*elements*/) override { return enter(); }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t /*elements*/) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                     const Json::exception& /*error*/) override {
        return false;
    }

    [[nodiscard]] bool too_deep() const { return m_too_deep; }

private:
    bool enter() {
        m_too_deep = ++m_depth > max_json_depth;
        return !m_too_deep;
    }
    bool leave() {
        --m_depth;
        return true;
    }

    std::size_t m_depth = 0;
    bool m_too_deep = false;
};

}  // namespace

Expected<Json> parse_json_text(std::string_view text) {
    DepthCheck check;
    if (!Json::sax_parse(text, &check, Json::input_format_t::json, true, false)) {
        if (check.too_deep()) {
            return Error{"JSON nested too deeply (more than " + std::to_string(max_json_depth) + " levels)"};
        }
        return Error{"not valid JSON"};
    }
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return Error{"not valid JSON"};
    }
    return value;
}

std::string to_json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace tws::cli
