#include "core/arguments.hpp"

namespace tws {

Error argument_error(std::string_view command, std::string_view key, std::string_view detail) {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += detail;
    return Error{std::move(text)};
}

namespace {
Expected<const Json*> required(const Json& args, std::string_view command, std::string_view key) {
    if (!args.is_object()) {
        return argument_error(command, key, "the arguments are not a JSON object");
    }
    const auto it = args.find(key);
    if (it == args.end()) {
        return argument_error(command, key, "missing required key " + std::string(key));
    }
    return &*it;
}
}  // namespace

Expected<std::string> string_argument(const Json& args, std::string_view command, std::string_view key) {
    auto value = required(args, command, key);
    if (!value) {
        return value.error();
    }
    if (!(*value)->is_string()) {
        return argument_error(command, key, "expected a string, found " + std::string((*value)->type_name()));
    }
    return (*value)->get<std::string>();
}

Expected<std::vector<std::string>> string_list_argument(const Json& args, std::string_view command,
                                                        std::string_view key) {
    auto value = required(args, command, key);
    if (!value) {
        return value.error();
    }
    if (!(*value)->is_array()) {
        return argument_error(command, key, "expected an array of strings, found " + std::string((*value)->type_name()));
    }
    std::vector<std::string> list;
    list.reserve((*value)->size());
    for (const auto& item : **value) {
        if (!item.is_string()) {
            return argument_error(command, key, "expected an array of strings, found an element of type " +
                                                    std::string(item.type_name()));
        }
        list.push_back(item.get<std::string>());
    }
    return list;
}

}  // namespace tws
