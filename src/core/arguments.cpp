/*
 * Turns the JSON arguments of a command into C++ values, or into an error that names the command
 * and the key. The public readers of mandatory keys first go through required, directly or by way
 * of the string readers, then check the type and copy the value out. Optional keys go through
 * is_given instead and fall back to a default. The helpers that read one list element know neither
 * command nor key: they return just the detail, and the list reader wraps it with argument_error.
 * A list is accepted whole or not at all, so one bad element fails the call.
 */
#include "core/arguments.hpp"

#include <algorithm>
#include <cmath>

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
// Gives a pointer into args, not a copy, so args must outlive its use. A key that is present with
// null counts as found; the caller's type check then refuses it, for example with "expected a
// string, found null".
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

// An empty array is valid and gives an empty list. The first element that is not a string ends the
// reading, and the strings copied so far are discarded.
Expected<std::vector<std::string>> string_list_argument(const Json& args, std::string_view command,
                                                        std::string_view key) {
    auto value = required(args, command, key);
    if (!value) {
        return value.error();
    }
    if (!(*value)->is_array()) {
        return argument_error(command, key,
                              "expected an array of strings, found " + std::string((*value)->type_name()));
    }
    std::vector<std::string> list;
    list.reserve((*value)->size());
    for (const auto& item : **value) {
        if (!item.is_string()) {
            return argument_error(
                command, key,
                "expected an array of strings, found an element of type " + std::string(item.type_name()));
        }
        list.push_back(item.get<std::string>());
    }
    return list;
}

// Arguments that are not an object count as not given, so the optional readers return their
// fallback for them where required would report an error.
bool is_given(const Json& args, std::string_view key) {
    if (!args.is_object()) return false;
    const auto it = args.find(key);
    return it != args.end() && !it->is_null();
}

Expected<bool> optional_bool_argument(const Json& args, std::string_view command, std::string_view key, bool fallback) {
    if (!is_given(args, key)) return fallback;
    // is_given has just found the key, so find cannot return end() here.
    const Json& value = *args.find(key);
    if (!value.is_boolean()) {
        return argument_error(command, key, "expected a boolean, found " + std::string(value.type_name()));
    }
    return value.get<bool>();
}

Expected<std::uint64_t> optional_count_argument(const Json& args, std::string_view command, std::string_view key,
                                                std::uint64_t fallback) {
    if (!is_given(args, key)) return fallback;
    const Json& value = *args.find(key);
    // Comes before the signed test because is_number_integer is true for unsigned numbers too, and
    // those above the int64 maximum would not survive the signed read.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    }
    // Past 2^53 a float no longer holds every whole number.
    constexpr double exact_limit = 9007199254740992.0;
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 3.0 gives 3, while 2.5, -1.0 and 2^53 itself are refused. The range is tested before the
        // cast, since converting a double that does not fit the integer type is undefined; NaN
        // fails the comparisons.
        if (number >= 0 && number < exact_limit && number == std::floor(number)) {
            return static_cast<std::uint64_t>(number);
        }
    }
    return argument_error(command, key, "expected a whole number, not negative");
}

namespace {

constexpr std::string_view nul_in_path = "path contains a NUL byte";

bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

Error nul_error() { return Error{std::string(nul_in_path)}; }

// Reads an object's optional "size" and "modified"; on failure the error's
// message is the detail, naming the object as what ("a file").
Status read_size_and_time(const Json& object, std::string_view what, std::optional<std::uint64_t>& size,
                          std::optional<double>& modified) {
    // An absent key and a null both leave the optional empty, which means there is nothing to
    // compare.
    if (const auto found = object.find("size"); found != object.end() && !found->is_null()) {
        // Stricter than optional_count_argument: a float such as 100.0 is refused here, as is a
        // negative number.
        if (!found->is_number_unsigned()) {
            return Error{"\"size\" of " + std::string(what) + " must be a whole number of bytes"};
        }
        size = found->get<std::uint64_t>();
    }
    if (const auto found = object.find("modified"); found != object.end() && !found->is_null()) {
        if (!found->is_number()) return Error{"\"modified\" of " + std::string(what) + " must be a number"};
        modified = found->get<double>();
    }
    return Ok{};
}

// Reads one file object's path and stamp; the detail as the error on failure.
Status read_stamped_path(const Json& object, std::string& path, FileStamp& stamp) {
    const auto found_path = object.find("path");
    if (found_path == object.end() || !found_path->is_string()) {
        return Error{"a file object needs a string \"path\""};
    }
    // The outputs are filled step by step, so after a failure path and stamp may be half set and
    // must not be used.
    path = found_path->get<std::string>();
    if (has_nul(path)) return nul_error();
    if (Status read = read_size_and_time(object, "a file", stamp.size, stamp.modified); !read) return read;
    if (const auto file_id = object.find("fileId"); file_id != object.end() && !file_id->is_null()) {
        if (!file_id->is_string()) return Error{"\"fileId\" of a file must be a string"};
        stamp.file_id = file_id->get<std::string>();
    }
    if (const auto changed = object.find("statusChanged"); changed != object.end() && !changed->is_null()) {
        if (!changed->is_number()) return Error{"\"statusChanged\" of a file must be a number"};
        stamp.status_changed = changed->get<double>();
    }
    return Ok{};
}

// Reads either form of an element. A string sets bare and leaves the stamp empty; an object leaves
// bare false, even when "path" is its sole key.
Status read_file_item(const Json& element, FileItem& item) {
    if (element.is_string()) {
        item.bare = true;
        item.path = element.get<std::string>();
        if (has_nul(item.path)) return nul_error();
        return Ok{};
    }
    if (!element.is_object()) {
        return Error{"expected an array of paths or file objects, found an element of type " +
                     std::string(element.type_name())};
    }
    if (Status read = read_stamped_path(element, item.path, item.stamp); !read) return read;
    if (const auto compare = element.find("compareContent"); compare != element.end() && !compare->is_null()) {
        if (!compare->is_boolean()) return Error{"\"compareContent\" of a file must be a boolean"};
        item.compare_content = compare->get<bool>();
    }
    // Absent or null leaves kept_copies without a value, which is not the same as an empty array.
    if (!element.contains("keptCopies")) return Ok{};
    const Json& kept = element.at("keptCopies");
    if (kept.is_null()) return Ok{};
    if (!kept.is_array()) return Error{"\"keptCopies\" must be an array of file objects"};
    // Creates the list before the loop, so "keptCopies": [] ends as a list with no copies instead
    // of no list.
    item.kept_copies.emplace();
    for (const Json& copy : kept.get_ref<const Json::array_t&>()) {
        if (!copy.is_object()) return Error{"\"keptCopies\" must be an array of file objects"};
        // Filled in place through the reference, which is valid until the next emplace_back may
        // move the elements.
        KeptCopy& kept_copy = item.kept_copies->emplace_back();
        if (Status read = read_stamped_path(copy, kept_copy.path, kept_copy.stamp); !read) return read;
    }
    return Ok{};
}

}  // namespace

Expected<std::string> path_argument(const Json& args, std::string_view command, std::string_view key) {
    auto path = string_argument(args, command, key);
    // A failed string_argument skips this test, and its own error is returned below.
    if (path && has_nul(*path)) {
        return argument_error(command, key, nul_in_path);
    }
    return path;
}

Expected<std::vector<std::string>> path_list_argument(const Json& args, std::string_view command,
                                                      std::string_view key) {
    auto paths = string_list_argument(args, command, key);
    // One NUL in one path refuses the whole list; as in path_argument, an earlier error passes
    // through unchanged.
    if (paths && std::any_of(paths->begin(), paths->end(), has_nul)) {
        return argument_error(command, key, nul_in_path);
    }
    return paths;
}

Expected<std::vector<FileItem>> file_list_argument(const Json& args, std::string_view command, std::string_view key) {
    auto value = required(args, command, key);
    if (!value) {
        return value.error();
    }
    if (!(*value)->is_array()) {
        return argument_error(
            command, key, "expected an array of paths or file objects, found " + std::string((*value)->type_name()));
    }
    // Created at full size with default items, so each element is read straight into the slot with
    // its own index and the order of the array is kept.
    std::vector<FileItem> items((*value)->size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (Status read = read_file_item((**value)[index], items[index]); !read) {
            return argument_error(command, key, read.error().message);
        }
    }
    return items;
}

namespace {

constexpr std::string_view restore_element_shape =
    "expected an array of [path, entry] pairs, entry a path or {\"path\", \"device\", \"inode\", \"size\", "
    "\"modified\"}";

Error restore_shape_error() { return Error{std::string(restore_element_shape)}; }

// Used for both halves of a pair. A value that is not a string gives the message describing the
// whole expected shape, and a NUL gives its own.
Status read_path_text(const Json& value, std::string& path) {
    if (!value.is_string()) return restore_shape_error();
    path = value.get<std::string>();
    if (has_nul(path)) return nul_error();
    return Ok{};
}

// Tells the two kinds of entry apart by type: a string is where a move put the file and leaves
// trashed false, an object is a trash entry.
Status read_restore_item(const Json& element, RestoreItem& item) {
    if (!element.is_array() || element.size() != 2) return restore_shape_error();
    if (Status read = read_path_text(element[0], item.path); !read) return read;
    const Json& entry = element[1];
    if (!entry.is_object()) return read_path_text(entry, item.entry);
    // A trash entry always comes with its identity: without it, whatever
    // lies under that name now would be taken for it.
    item.trashed = true;
    const auto path = entry.find("path");
    if (path == entry.end()) return restore_shape_error();
    if (Status read = read_path_text(*path, item.entry); !read) return read;
    // Each name is paired with the address of the field it fills. Both are required, and null does
    // not pass as it does for size and modified: an entry with "device" but no "inode" fails with
    // a message that names "inode".
    for (const auto& [key, part] : {std::pair{"device", &item.device}, std::pair{"inode", &item.inode}}) {
        const auto value = entry.find(key);
        if (value == entry.end() || !value->is_number_unsigned()) {
            return Error{"a trash entry needs a whole number \"" + std::string(key) + "\""};
        }
        *part = value->get<std::uint64_t>();
    }
    // Last step, and its Status is the result: these two may be left out, but a value of the wrong
    // type still fails the element.
    return read_size_and_time(entry, "a trash entry", item.size, item.modified);
}

}  // namespace

Expected<std::vector<RestoreItem>> restore_list_argument(const Json& args, std::string_view command,
                                                         std::string_view key) {
    auto value = required(args, command, key);
    if (!value) return value.error();
    if (!(*value)->is_array()) return argument_error(command, key, restore_element_shape);
    std::vector<RestoreItem> items((*value)->size());
    // Stops at the first bad pair, so a caller receives either the complete list or an error, not
    // the pairs read so far.
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (Status read = read_restore_item((**value)[index], items[index]); !read) {
            return argument_error(command, key, read.error().message);
        }
    }
    return items;
}

}  // namespace tws
