/*
 * Each conversion calls the Windows API twice, first to measure the result, then to fill a string
 * of exactly that size.
 */
#include "base/windows/utf16.hpp"

#include <windows.h>

namespace tws::windows {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    // With an explicit length, no terminating NUL is counted: bytes C3 A9 give 1.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string narrow(std::wstring_view utf16) {
    // The API rejects a zero length as an error.
    if (utf16.empty()) return {};
    // CP_UTF8 requires the last two arguments to be null.
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), text.data(), length, nullptr,
                          nullptr);
    return text;
}

}  // namespace tws::windows
