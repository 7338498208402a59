/*
 * Decides whether a path belongs to Windows itself. system_locations collects the known system
 * folders, the constructor stores each in its given and its resolved spelling, and owner_of
 * compares a path with those before looking at the names at the top of a volume. The list is not
 * changed after construction. owner_of does not resolve links, so it expects a path that is
 * already real, such as real_path_of gives.
 */
#include "os/windows/system_locations.hpp"

#include "core/path_text.hpp"
#include "core/system.hpp"
#include "os/file_status.hpp"
#include "os/windows/wide.hpp"

#include <knownfolders.h>

#include <algorithm>
#include <array>

namespace tws::os {

namespace {

// path is folder or lies below it, compared as the file system compares names.
bool below(std::string_view path, std::string_view folder) {
    // The length check also keeps path[folder.size()] below within range.
    if (folder.empty() || path.size() <= folder.size()) return false;
    if (!windows::same_name(path.substr(0, folder.size()), folder)) return false;
    // The match must end at a separator, so C:\WindowsOld\a is not taken to be below C:\Windows. A
    // folder that ends in a separator has already supplied it.
    return system::is_separator(folder.back()) || system::is_separator(path[folder.size()]);
}

}  // namespace

WindowsSystemLocations::WindowsSystemLocations(const WindowsSystemLayout& layout) {
    for (const std::string& folder : layout.folders) {
        if (folder.empty()) continue;
        m_folders.push_back(normalised_path(folder));
        // A folder that cannot be resolved keeps just its given spelling.
        if (auto real = real_path(folder)) m_folders.push_back(std::move(*real));
    }
}

Protection WindowsSystemLocations::owner_of(std::string_view real_path) const {
    if (std::any_of(m_folders.begin(), m_folders.end(),
                    [&](const std::string& folder) { return below(real_path, folder); })) {
        return Protection::system;
    }
    // At the top of a volume (C:\, \\server\share\).
    const std::string_view rest = real_path.substr(std::min(system::root_length(real_path), real_path.size()));
    // With a separator, top is a folder and the path lies inside it; without one, the path itself
    // sits at the top. So C:\pagefile.sys is a system file, while C:\data\pagefile.sys has "data"
    // as its top and is not.
    const std::size_t separator = first_separator(rest);
    const std::string_view top = rest.substr(0, separator);
    if (separator != std::string_view::npos) {
        if (windows::is_recycle_bin_name(top) || windows::same_name(top, "System Volume Information")) {
            return Protection::system;
        }
        return Protection::none;
    }
    static constexpr std::array<std::string_view, 3> system_files{"pagefile.sys", "hiberfil.sys", "swapfile.sys"};
    const bool system_file = std::any_of(system_files.begin(), system_files.end(),
                                         [&](std::string_view name) { return windows::same_name(top, name); });
    return system_file ? Protection::system : Protection::none;
}

std::shared_ptr<const SystemLocations> system_locations() {
    WindowsSystemLayout layout;
    // A folder the system does not report is left out, and the others still count.
    for (const GUID& id : {FOLDERID_Windows, FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_ProgramData}) {
        if (auto folder = windows::known_folder(id)) layout.folders.push_back(std::move(*folder));
    }
    return std::make_shared<WindowsSystemLocations>(layout);
}

// Asks the open handle for its path and strips the long prefix, the same steps real_path takes, so
// the result compares with the stored folders.
Expected<std::string> real_path_of(const Folder& folder) {
    std::wstring path = windows::final_path(windows::int_to_handle(folder.fd()));
    if (path.empty()) return os_error(static_cast<int>(::GetLastError()));
    return windows::narrow(windows::without_long_prefix(std::move(path)));
}

}  // namespace tws::os
