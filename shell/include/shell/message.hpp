#pragma once
// Messages from the page. Each is a JSON object with exactly the keys
//   {"kind": "invoke",  "id": N, "name": "<command>",           "args": {...}}
//   {"kind": "service", "id": N, "name": "<service:operation>", "args": {...}}
// Unknown, missing or mistyped keys are refused, so a page cannot smuggle
// fields past the dispatcher.

#include "base/json.hpp"
#include "shell/reply.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct CallMessage {
    enum class Kind { invoke, service };
    Kind kind = Kind::invoke;
    std::uint64_t id = 0;
    std::string name;
    Json args;
};

// Deepest nesting of objects and arrays a message may hold, the envelope
// included; deeper messages are refused as "message nested too deeply".
inline constexpr std::size_t max_message_depth = 64;

// A long text sent beside a message's JSON rather than inside it: the
// argument `key` is null in the JSON and takes `text` as its string. A report
// of megabytes is then neither escaped into JSON nor read back out of it.
struct SideText {
    std::string key;
    std::string text;
};

// The message, or why it was refused (ErrorCondition::invalid_message). Each side
// text must fill an argument that is null in the JSON, once.
Expected<CallMessage> parse_call_message(std::string_view text, std::vector<SideText> side_texts = {});

// Strict reading of a service call's argument object: every key must be one
// the operation knows, and of the right type.
class ArgumentReader {
public:
    ArgumentReader(const Json& args, std::string_view operation);

    // Each returns false (and records the error) when the key is missing or
    // mistyped; optional ones leave `out` unchanged when the key is absent.
    bool string(std::string_view key, std::string& out, bool required = true);
    bool boolean(std::string_view key, bool& out, bool required = true);
    bool number(std::string_view key, double& out, bool required = true);
    bool string_list(std::string_view key, std::vector<std::string>& out, bool required = true);
    // A string or list of strings that names a file or folder: one holding a
    // NUL byte is refused ("path contains a NUL byte"), since the system's
    // calls would stop at it while the checks see the whole text.
    bool path(std::string_view key, std::string& out, bool required = true);
    bool path_list(std::string_view key, std::vector<std::string>& out, bool required = true);
    bool object_or_null(std::string_view key, const Json*& out, bool required = true);
    bool array(std::string_view key, const Json*& out, bool required = true);

    // Call after reading every known key: the first error met while
    // reading (ErrorCondition::invalid_arguments), or a key nobody read.
    [[nodiscard]] Status finish();

private:
    const Json* find(std::string_view key, bool required);
    bool typed(std::string_view key, bool required, bool (*is_type)(const Json&), std::string_view type_text,
               const std::function<void(const Json&)>& take);
    bool fail(const std::string& text);

    const Json& m_args;
    std::string m_operation;
    std::vector<std::string> m_read;
    std::string m_error;
};

}  // namespace shell
