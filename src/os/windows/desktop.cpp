#include "os/desktop.hpp"

#include "core/path_text.hpp"
#include "os/url_launcher.hpp"
#include "os/windows/com_apartment.hpp"
#include "os/windows/wide.hpp"

#include <shlobj.h>

namespace tws::os {

// The shell's "open" verb hands the path, as one value and without a command
// interpreter, to the program registered for it: the same call as for an address.
Status open_with_default_application(const std::string& path) { return launch_default_handler(path); }

Status show_in_folder(const std::string& path) {
    const windows::ComApartment apartment;
    const std::wstring wide = windows::widen(path);
    if (PIDLIST_ABSOLUTE item = ::ILCreateFromPathW(wide.c_str()); item != nullptr) {
        const HRESULT shown = ::SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        ::ILFree(item);
        if (SUCCEEDED(shown)) return Ok{};
    }
    const std::string_view folder = parent_path(path);
    if (folder.empty()) return Error{"the file has no folder"};
    return launch_default_handler(std::string(folder));
}

}  // namespace tws::os
