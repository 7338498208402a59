#include "os/home.hpp"

#include "os/windows/wide.hpp"

#include <knownfolders.h>
#include <shlobj.h>

namespace tws::os {

// The user's profile folder (C:\Users\<name>).
std::optional<std::string> home_dir() {
    wchar_t* folder = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Profile, KF_FLAG_DEFAULT, nullptr, &folder);
    std::optional<std::string> home;
    if (SUCCEEDED(result) && folder != nullptr && *folder != L'\0') home = windows::narrow(folder);
    ::CoTaskMemFree(folder);
    return home;
}

}  // namespace tws::os
