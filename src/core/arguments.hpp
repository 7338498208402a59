#pragma once
// Typed access to a command's JSON arguments. A missing or ill-typed key is an
// argument error that names the command and the key, before any work starts.
// A path that contains a NUL byte is refused the same way: the system would
// read only the part before it, which is another path than the one checked.

#include "base/error.hpp"
#include "core/event_sink.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tws {

// "invalid args `KEY` for command `COMMAND`: DETAIL"
Error argument_error(std::string_view command, std::string_view key, std::string_view detail);

Expected<std::string> string_argument(const Json& args, std::string_view command, std::string_view key);
Expected<std::vector<std::string>> string_list_argument(const Json& args, std::string_view command,
                                                        std::string_view key);

// A string argument that must be one of a fixed set of texts: named maps an
// exact text to its value; any other text is an argument error saying which
// texts are accepted (expected, such as "\"all\" or \"top\"").
template <typename Enum>
Expected<Enum> enum_argument(const Json& args, std::string_view command, std::string_view key,
                             std::optional<Enum> (*named)(std::string_view), std::string_view expected) {
    auto text = string_argument(args, command, key);
    if (!text) return text.error();
    if (const std::optional<Enum> value = named(*text)) return *value;
    return argument_error(command, key, "expected " + std::string(expected));
}

// Optional keys: absent or null gives the default.
bool is_given(const Json& args, std::string_view key);
Expected<bool> optional_bool_argument(const Json& args, std::string_view command, std::string_view key, bool fallback);
// A whole number, not negative (a JSON number with no fraction, below 2^53
// when written as a float).
Expected<std::uint64_t> optional_count_argument(const Json& args, std::string_view command, std::string_view key,
                                                std::uint64_t fallback);

// A string argument that names a path: a NUL byte in it is an argument error.
Expected<std::string> path_argument(const Json& args, std::string_view command, std::string_view key);
// An array of such paths.
Expected<std::vector<std::string>> path_list_argument(const Json& args, std::string_view command, std::string_view key);

// What the result list showed of a file. Each part that is given must still
// hold before the file is touched.
struct FileStamp {
    std::optional<std::uint64_t> size;
    std::optional<double> modified;        // seconds since the epoch, as the scan records them
    std::optional<std::string> file_id;    // opaque identity, as the scan records it
    std::optional<double> status_changed;  // the status-change time, as modified

    [[nodiscard]] bool empty() const { return !size && !modified && !file_id && !status_changed; }
};

struct KeptCopy {
    std::string path;
    FileStamp stamp;
};

// One element of a file action's list: a bare path (no checks), or a path with
// the stamp the list showed and, for a removal, the copies that stay.
struct FileItem {
    std::string path;
    FileStamp stamp;
    // The copies of its group that stay. A removal goes ahead only while one
    // of them is still the file the scan recorded.
    std::optional<std::vector<KeptCopy>> kept_copies;
    // Whether the content must equal a kept copy's as well: the scan did not
    // compare contents (a name and size match).
    bool compare_content = true;
    // A bare path string: no stamp to check, so only a regular file or a link
    // is acted on, never a folder or a special file.
    bool bare = false;
};

// An array whose elements are path strings or objects {"path", "size",
// "modified", "fileId", "keptCopies": [{"path", "size", "modified", "fileId",
// "statusChanged"}], "statusChanged", "compareContent"} where only "path" is
// required (a null counts as not given; compareContent defaults to true).
Expected<std::vector<FileItem>> file_list_argument(const Json& args, std::string_view command, std::string_view key);

// One element of restore_files' list: a file an action put away, as that
// action answered it, [path, entry] from a move or [path, {"path": entry,
// "device", "inode", "size", "modified"}] from the trash (size and modified
// may be left out).
struct RestoreItem {
    std::string path;      // the file's own path: it goes back there
    std::string entry;     // where the action left it
    bool trashed = false;  // a trash entry, with its restore record
    // What the entry must still be, each part checked where it is given (a
    // trashed list gives them all, a moved list none).
    std::optional<std::uint64_t> device;
    std::optional<std::uint64_t> inode;
    std::optional<std::uint64_t> size;
    std::optional<double> modified;  // as FileStamp's
};

Expected<std::vector<RestoreItem>> restore_list_argument(const Json& args, std::string_view command,
                                                         std::string_view key);

}  // namespace tws
