/*
 * Answers the engine's platform questions for Windows: which root a path has (drive, network share
 * or device prefix), and Unicode checks and upper case through the Win32 API. Text is UTF-8 on the
 * outside and is widened to UTF-16 for the case mapping, then narrowed again.
 */
#include "core/system.hpp"

#include "base/windows/utf16.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

namespace tws::system {

namespace {

using windows::narrow;
using windows::widen;

// Compares ASCII ranges, so the answer does not depend on the locale as isalpha's would.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

char preferred_separator() { return '\\'; }

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::size_t root_length(std::string_view path) {
    std::size_t prefix = 0;
    // The prefix counts as part of the root: "\\?\C:\a" has a root of 4 + 3 = 7 characters.
    if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\")) prefix = 4;
    const std::string_view rest = path.substr(prefix);
    if (rest.size() >= 2 && is_letter(rest[0]) && rest[1] == ':') {
        // "C:\a" has a root of 3, "C:a" one of 2.
        return prefix + (rest.size() >= 3 && is_separator(rest[2]) ? 3 : 2);
    }
    if (prefix == 0 && rest.size() >= 2 && is_separator(rest[0]) && is_separator(rest[1])) {
        // \\server\share\ is the root of a network path.
        std::size_t end = 2;
        // Steps over the server and then the share, each with its separator: in
        // "\\server\share\dir", end goes from 2 to 9 to 15.
        for (int part = 0; part < 2 && end < rest.size(); ++part) {
            while (end < rest.size() && !is_separator(rest[end])) ++end;
            if (end < rest.size()) ++end;
        }
        return end;
    }
    return !rest.empty() && is_separator(rest[0]) ? prefix + 1 : prefix;
}

bool is_valid_utf8(std::string_view bytes) {
    // MultiByteToWideChar fails on a length of 0, which would make empty text look invalid.
    if (bytes.empty()) return true;
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                 0) > 0;
}

std::string valid_utf8(std::string_view bytes) { return narrow(widen(bytes)); }

// The upper-case forms that are longer than their letter (the system's
// mapping keeps these letters as they are): sharp s and the Latin ligatures.
struct SpecialUpper {
    wchar_t letter;
    const wchar_t* upper;
};
constexpr std::array<SpecialUpper, 8> special_upper{{
    {L'\u00DF', L"SS"},
    {L'\uFB00', L"FF"},
    {L'\uFB01', L"FI"},
    {L'\uFB02', L"FL"},
    {L'\uFB03', L"FFI"},
    {L'\uFB04', L"FFL"},
    {L'\uFB05', L"ST"},
    {L'\uFB06', L"ST"},
}};

std::wstring expand_special_upper_case(const std::wstring& text) {
    std::wstring expanded;
    expanded.reserve(text.size());
    // Going by single UTF-16 units is enough: no letter in the table is a surrogate, so half a
    // pair cannot match.
    for (const wchar_t c : text) {
        const auto* special = std::find_if(special_upper.begin(), special_upper.end(),
                                           [c](const SpecialUpper& entry) { return entry.letter == c; });
        if (special != special_upper.end()) {
            expanded += special->upper;
        } else {
            expanded += c;
        }
    }
    return expanded;
}

std::string to_upper(std::string_view utf8_text) {
    // Expansion comes before the system's mapping, which then raises the rest: "straße" becomes
    // "straSSe", then "STRASSE".
    const std::wstring wide = expand_special_upper_case(widen(utf8_text));
    if (wide.empty()) return {};
    // With no buffer the call only returns the length needed; the source length is given
    // explicitly, so no terminator is counted.
    const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                                       static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr, 0);
    // When the mapping fails, the caller gets the text back unchanged.
    if (length <= 0) return std::string(utf8_text);
    std::wstring upper(static_cast<std::size_t>(length), L'\0');
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()), upper.data(),
                    length, nullptr, nullptr, 0);
    return narrow(upper);
}

}  // namespace tws::system
