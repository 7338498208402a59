/*
 * Turns Windows error codes into UTF-8 message text and into the named conditions. The two
 * functions are independent: the text is for display, while the condition is what callers branch
 * on, so a change of system language affects only the former.
 */
#include "base/error.hpp"

#include "base/windows/utf16.hpp"

#include <windows.h>

namespace tws {

namespace {
// The status a no-follow open answers on a reparse point (ERROR_STOPPED_ON_SYMLINK).
constexpr DWORD error_stopped_on_link = 681;
}  // namespace

std::string system_message(int code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in text, which is
    // why a pointer to the pointer is passed under a cast. No insert arguments are given, so
    // IGNORE_INSERTS is needed to leave placeholders such as %1 as they are.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);  // NOLINT: the API's contract
    if (length == 0 || text == nullptr) return "Unknown error";
    // Copied first, because the system's buffer is freed next.
    std::wstring message(text, length);
    ::LocalFree(text);
    // The system's texts end in a full stop and a line break.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        // The full stop stays: "Access is denied.\r\n" becomes "Access is denied."
        message.pop_back();
    }
    return windows::narrow(message);
}

ErrorCondition condition_of(int code) {
    switch (static_cast<DWORD>(code)) {
        case ERROR_ACCESS_DENIED:
        // A file that another process holds open or locked is reported like a refused access.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return ErrorCondition::permission_denied;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_DIRECTORY:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE:
            return ErrorCondition::not_found;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return ErrorCondition::name_taken;
        case ERROR_NOT_SAME_DEVICE:
            return ErrorCondition::other_file_system;
        case ERROR_FILE_INVALID:
            return ErrorCondition::changed_meanwhile;
        case ERROR_CANT_ACCESS_FILE:
        case error_stopped_on_link:
            return ErrorCondition::is_link;
        case ERROR_TOO_MANY_LINKS:
            return ErrorCondition::too_many_links;
        case ERROR_NOT_SUPPORTED:
            return ErrorCondition::not_supported;
        default:
            return ErrorCondition::other;
    }
}

}  // namespace tws
