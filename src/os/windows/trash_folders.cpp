#include "os/trash_folders.hpp"

#include "core/path_text.hpp"
#include "os/windows/wide.hpp"

namespace tws::os {

// Windows keeps thrown-away files in each volume's recycle bin folder; there
// is no home trash to look up.
TrashFolders::TrashFolders() = default;

bool TrashFolders::is_trash_folder(std::string_view name, std::string_view /*parent_name*/,
                                   const std::optional<FileStatus>& /*status*/) const {
    return windows::is_recycle_bin_name(name);
}

bool TrashFolders::holds(const std::string& path) const {
    const auto real = real_path(path);
    if (!real) return false;
    std::string_view rest(*real);
    while (!rest.empty()) {
        const std::size_t separator = last_separator(rest);
        if (windows::is_recycle_bin_name(separator == std::string_view::npos ? rest : rest.substr(separator + 1))) {
            return true;
        }
        if (separator == std::string_view::npos) break;
        rest = rest.substr(0, separator);
    }
    return false;
}

}  // namespace tws::os
