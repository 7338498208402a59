#pragma once
// The few facts of the platform that the layers above the operating-system
// code need as plain values: the path separator and where a path's root ends,
// and Unicode text helpers (what a system error code means is base/error.hpp's).
// Declared here, at the bottom of the engine; core/linux/ and core/windows/
// implement them.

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

}  // namespace tws::system
