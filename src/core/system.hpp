#pragma once
// The few facts of the platform that the layers above the operating-system
// code need as plain values: the path separator and where a path's root ends,
// Unicode text helpers, and what a system error code means. Declared here, at
// the bottom of the tree; each platform folder of src/os/ implements them.

#include <cstddef>
#include <string>
#include <string_view>

namespace tws::system {

// The separator that joins a folder and a name in the paths the engine makes.
char preferred_separator();
// Whether the character separates components ("/" on Linux; "\" and "/" on Windows).
bool is_separator(char c);
// The length of the path's root, which no component ends before: 1 for "/"
// on Linux, 3 for "C:\" on Windows; 0 for a relative path.
std::size_t root_length(std::string_view path);

// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);
// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);
// Full Unicode upper-case mapping of UTF-8 text.
std::string to_upper(std::string_view utf8_text);

// The system message of an error code of this platform (errno on Linux, the
// system error code on Windows).
std::string error_message(int code);

// What callers above the operating-system layer need to know of a code.
enum class ErrorKind : unsigned char {
    other,
    permission_denied,
    not_found,          // the entry or a folder of its path does not exist
    name_taken,         // an entry of that name exists already
    other_file_system,  // the operation does not cross file systems
    changed_meanwhile,  // the entry is no longer the one it was described as
    is_link,            // a link met where none is followed
    too_many_links,     // the file has as many names as its file system allows
    not_supported,      // the file system cannot do this at all
};
ErrorKind error_kind(int code);

}  // namespace tws::system
