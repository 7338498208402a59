/*
 * Turns the text of a call message into a checked CallMessage, and gives operations a reader for
 * pulling typed arguments out of a JSON object. Parsing refuses at the first problem. The reader
 * instead remembers its first error and every key asked for, so an operation can make all its
 * reads in a row and then call finish(), which reports that error or a key that was not asked for.
 * Out parameters are written only when a read succeeds with a value present.
 */
#include "shell/message.hpp"

#include "shell/file_scope.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace shell {

namespace {
Error refused(const std::string& text) { return Error{"invalid message: " + text, ErrorCondition::invalid_message}; }
}  // namespace

Expected<CallMessage> parse_call_message(std::string_view text, std::vector<SideText> side_texts) {
    // Copying or walking a parsed value recurses once per level: a message
    // nested deep enough would overflow the stack, so it is refused before
    // anything is built.
    switch (tws::json_shape(text, max_message_depth)) {
        case tws::JsonShape::fits:
            break;
        case tws::JsonShape::too_deep:
            return refused("message nested too deeply");
        case tws::JsonShape::invalid:
            return refused("not a JSON object");
    }
    // With exceptions turned off, a syntax error comes back as a discarded value. The object check
    // is still needed, as valid JSON such as `[1]` gets this far.
    const Json message = Json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        return refused("not a JSON object");
    }
    static constexpr std::array<std::string_view, 4> keys{"kind", "id", "name", "args"};
    // This loop refuses extra keys and the next one missing keys, so afterwards the message has
    // exactly these four and the lookups below cannot miss.
    for (const auto& [key, value] : message.items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            return refused("unknown key `" + key + "`");
        }
    }
    for (const std::string_view key : keys) {
        if (!message.contains(key)) {
            return refused("missing key `" + std::string(key) + "`");
        }
    }
    CallMessage call;
    const Json& kind = message["kind"];
    if (kind == "invoke") {
        call.kind = CallMessage::Kind::invoke;
    } else if (kind == "service") {
        call.kind = CallMessage::Kind::service;
    } else {
        return refused("`kind` must be \"invoke\" or \"service\"");
    }
    const Json& id = message["id"];
    // The parser stores an integer as unsigned only when it has no minus sign and fits 64 bits: 7
    // passes, while -1, 7.0 and 18446744073709551616 are refused.
    if (!id.is_number_unsigned()) {
        return refused("`id` must be a non-negative integer");
    }
    call.id = id.get<std::uint64_t>();
    const Json& name = message["name"];
    if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
        return refused("`name` must be a non-empty string");
    }
    call.name = name.get<std::string>();
    const Json& args = message["args"];
    if (!args.is_object()) {
        return refused("`args` must be an object");
    }
    call.args = args;
    // Each side text replaces an argument that the message holds as null. With args
    // {"path":"/a","text":null}, a side text keyed "text" fills the slot, while one keyed "path"
    // or "body" refuses the whole message. A second text for the same key is refused too, since
    // the slot is no longer null.
    for (SideText& side : side_texts) {
        const auto slot = call.args.find(side.key);
        if (slot == call.args.end() || !slot->is_null()) {
            return refused(std::string("text `").append(side.key).append("` has no null argument to fill"));
        }
        *slot = std::move(side.text);
    }
    return call;
}

namespace {
// "`key` detail", or "key `key`" when there is no detail. Built by appending:
// GCC 12 warns falsely (-Wrestrict) on chains of string + in this file.
std::string key_text(std::string_view key, std::string_view detail) {
    std::string text;
    if (detail.empty()) {
        text.append("key `").append(key).append("`");
    } else {
        text.append("`").append(key).append("` ").append(detail);
    }
    return text;
}
}  // namespace

ArgumentReader::ArgumentReader(const Json& args, std::string_view operation) : m_args(args), m_operation(operation) {
    if (!m_args.is_object()) {
        fail("the arguments are not a JSON object");
    }
}

// Keeps only the first error, so later failures cannot hide the original cause. The result is
// false in every case, which lets readers write `return fail(...)`.
bool ArgumentReader::fail(const std::string& text) {
    if (m_error.empty()) {
        m_error = "invalid args for `" + m_operation + "`: " + text;
    }
    return false;
}

// An optional key holding null counts as absent, but a required one is returned as null, so the
// caller's type check reports it rather than a missing key. The pointer refers into m_args and
// lasts only as long as that value does.
const Json* ArgumentReader::find(std::string_view key, bool required) {
    // Noted before any check, so an optional key given as null is not taken for an unknown one in
    // finish().
    m_read.emplace_back(key);
    if (!m_args.is_object()) {
        return nullptr;
    }
    const auto it = m_args.find(key);
    if (it == m_args.end() || (!required && it->is_null())) {
        if (required) {
            fail("missing " + key_text(key, ""));
        }
        return nullptr;
    }
    return &*it;
}

// Shared path of the scalar readers: `take` runs only on a value that passed `is_type`. An absent
// optional key returns true and leaves the caller's default in place, so true does not mean that a
// value was read.
bool ArgumentReader::typed(std::string_view key, bool required, bool (*is_type)(const Json&),
                           std::string_view type_text, const std::function<void(const Json&)>& take) {
    const Json* value = find(key, required);
    if (value == nullptr) {
        return !required;
    }
    if (!is_type(*value)) {
        return fail(key_text(key, std::string("must be ").append(type_text)));
    }
    take(*value);
    return true;
}

bool ArgumentReader::string(std::string_view key, std::string& out, bool required) {
    return typed(
        key, required, [](const Json& value) { return value.is_string(); }, "a string",
        [&](const Json& value) { out = value.get<std::string>(); });
}

bool ArgumentReader::boolean(std::string_view key, bool& out, bool required) {
    return typed(
        key, required, [](const Json& value) { return value.is_boolean(); }, "a boolean",
        [&](const Json& value) { out = value.get<bool>(); });
}

bool ArgumentReader::number(std::string_view key, double& out, bool required) {
    return typed(
        key, required, [](const Json& value) { return value.is_number(); }, "a number",
        [&](const Json& value) { out = value.get<double>(); });
}

bool ArgumentReader::string_list(std::string_view key, std::vector<std::string>& out, bool required) {
    const Json* value = find(key, required);
    if (value == nullptr) {
        return !required;
    }
    if (!value->is_array()) {
        return fail(key_text(key, "must be an array of strings"));
    }
    // Collected aside, so a wrong item halfway through leaves `out` as it was.
    std::vector<std::string> items;
    for (const Json& item : *value) {
        if (!item.is_string()) {
            return fail(key_text(key, "must be an array of strings"));
        }
        items.push_back(item.get<std::string>());
    }
    out = std::move(items);
    return true;
}

// Reads like string(), but also refuses a NUL byte, at which system calls taking C strings would
// cut the path short.
bool ArgumentReader::path(std::string_view key, std::string& out, bool required) {
    std::string value = out;  // left as it is when an optional key is absent
    if (!string(key, value, required)) {
        return false;
    }
    if (has_nul_byte(value)) {
        return fail(std::string("`").append(key).append("`: ").append(nul_in_path_text));
    }
    out = std::move(value);
    return true;
}

bool ArgumentReader::path_list(std::string_view key, std::vector<std::string>& out, bool required) {
    std::vector<std::string> values = out;
    if (!string_list(key, values, required)) {
        return false;
    }
    for (const std::string& value : values) {
        if (has_nul_byte(value)) {
            return fail(std::string("`").append(key).append("`: ").append(nul_in_path_text));
        }
    }
    out = std::move(values);
    return true;
}

// Does not go through find(), because null has a meaning of its own here: `out` then points at the
// null value, whereas an absent optional key leaves `out` unchanged.
bool ArgumentReader::object_or_null(std::string_view key, const Json*& out, bool required) {
    m_read.emplace_back(key);
    if (!m_args.is_object()) {
        return false;
    }
    const auto it = m_args.find(key);
    if (it == m_args.end()) {
        return required ? fail("missing " + key_text(key, "")) : true;
    }
    if (!it->is_object() && !it->is_null()) {
        return fail(key_text(key, "must be an object or null"));
    }
    out = &*it;
    return true;
}

bool ArgumentReader::array(std::string_view key, const Json*& out, bool required) {
    const Json* value = find(key, required);
    if (value == nullptr) {
        return !required;
    }
    if (!value->is_array()) {
        return fail(key_text(key, "must be an array"));
    }
    out = value;
    return true;
}

// Call this after all the reads: a key not yet asked for counts as unknown. If only "path" was
// read from {"path":"/a","mode":1}, the result is the error "unknown key `mode`". Unknown keys are
// looked for only when no earlier read failed, so the first error stands.
Status ArgumentReader::finish() {
    if (m_error.empty() && m_args.is_object()) {
        for (const auto& [key, value] : m_args.items()) {
            if (std::find(m_read.begin(), m_read.end(), key) == m_read.end()) {
                fail("unknown key `" + key + "`");
                break;
            }
        }
    }
    if (!m_error.empty()) {
        return Error{m_error, ErrorCondition::invalid_arguments};
    }
    return Ok{};
}

}  // namespace shell
