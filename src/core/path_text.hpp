#pragma once
// Paths are bytes on Linux (UTF-16 on Windows, UTF-8 here). Whatever goes into JSON is "path text": the bytes
// read as UTF-8, each invalid sequence replaced by U+FFFD. The helpers here
// work on the raw path (std::string of bytes) and give text only on request.

#include <cstddef>
#include <string>
#include <string_view>

namespace tws {

// The bytes as UTF-8, invalid sequences replaced by U+FFFD.
std::string path_text(std::string_view path_bytes);

// True when the bytes are valid UTF-8 (so path_text is exact).
bool is_valid_utf8(std::string_view path_bytes);

// Joins a root and a name with the platform's separator ("/" on Linux),
// without a second one when the root ends in a separator.
std::string join_path(std::string_view root, std::string_view name);

// The position of the path's first or last separator; npos when it has none.
std::size_t first_separator(std::string_view path);
std::size_t last_separator(std::string_view path);

// Last component of the path ("" when it has none: "/", "", or ending in "/").
std::string_view file_name(std::string_view path);

// The path before the last "/" ("/" for a file directly in "/"; "" when there is none).
std::string_view parent_path(std::string_view path);

// The folder to open and the entry to act on, for a path given to a file
// action. Trailing slashes are not a component; folder is "." for a bare
// name; name is empty when there is none ("/", "", a path ending in "." or
// "..").
struct FolderAndName {
    std::string folder;
    std::string name;
};
FolderAndName split_path(std::string_view path);

// Whether a file name has an extension, and which: the part after the last ".";
// none when the name has no "." or its only "." is the first character.
// A name ending in "." has an empty extension (has_extension is then true).
struct Extension {
    bool present = false;
    std::string_view text;
};
Extension file_extension(std::string_view name);

// The path made absolute against the working folder, with ".", ".." and
// repeated or trailing slashes resolved on the text alone (links are not
// looked at).
std::string normalised_path(std::string_view path);

// Whether `path` is `folder` or lies below it, both normalised. A root ("/",
// "C:\\") holds every path that starts with it.
bool is_within(std::string_view path, std::string_view folder);

// Full Unicode upper-case mapping of UTF-8 text (jpg -> JPG, straße -> STRASSE).
std::string to_upper(std::string_view utf8_text);

}  // namespace tws
