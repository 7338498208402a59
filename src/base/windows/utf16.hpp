#pragma once
// UTF-8 at the interfaces, UTF-16 towards Windows: the one conversion both
// ways, for base, the engine and the tests.

#include <string>
#include <string_view>

namespace tws::windows {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);

}  // namespace tws::windows
