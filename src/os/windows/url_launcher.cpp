#include "os/url_launcher.hpp"

#include "os/windows/wide.hpp"

#include <shellapi.h>

namespace tws::os {

// The caller has checked the scheme (http, https, mailto); the shell hands the
// address to the program registered for it, as one value, without a window
// of this process and without waiting.
Status launch_default_handler(const std::string& uri) {
    const std::wstring wide = windows::widen(uri);
    const auto answer = reinterpret_cast<INT_PTR>(  // NOLINT: ShellExecuteW answers a code in an HINSTANCE
        ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (answer > 32) return Ok{};
    return windows::system_error(::GetLastError());
}

}  // namespace tws::os
