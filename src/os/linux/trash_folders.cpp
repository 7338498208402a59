/*
 * Recognises trash folders by the names a volume trash bears and by comparison with the home
 * trash, which the constructor looks up once. is_trash_folder judges one entry from its name and
 * status; holds resolves a path and checks it along with the folders above it.
 */
#include "os/trash_folders.hpp"

#include "core/path_text.hpp"
#include "os/linux/home_trash.hpp"

#include <algorithm>

namespace tws::os {

namespace {

bool all_digits(std::string_view text) {
    // all_of is true for empty text, so without the first test a bare ".Trash-" would pass.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// .Trash-<uid>, or <uid> inside .Trash.
bool is_volume_trash_name(std::string_view name, std::string_view parent_name) {
    constexpr std::string_view prefix = ".Trash-";
    return (name.starts_with(prefix) && all_digits(name.substr(prefix.size()))) ||
           (parent_name == ".Trash" && all_digits(name));
}

}  // namespace

TrashFolders::TrashFolders() {
    const auto location = home_trash_path();
    if (!location) {
        return;
    }
    const auto status = status_of(*location);
    // Otherwise both members stay empty and only the name rules apply.
    if (status && status->kind == FileKind::folder) {
        m_home_trash = *status;
        m_home_trash_path = real_path(*location).value_or(std::string());
    }
}

bool TrashFolders::is_trash_folder(std::string_view name, std::string_view parent_name,
                                   const std::optional<FileStatus>& status) const {
    if (is_volume_trash_name(name, parent_name)) {
        return true;
    }
    // Device and inode together identify the folder, whatever path it was reached by.
    return status && m_home_trash && status->device == m_home_trash->device && status->inode == m_home_trash->inode;
}

bool TrashFolders::holds(const std::string& path) const {
    const auto real = real_path(path);
    if (!real) {
        return false;
    }
    if (!m_home_trash_path.empty() &&
        (*real == m_home_trash_path || real->starts_with(join_path(m_home_trash_path, "")))) {
        return true;
    }
    // Each component with the one before it, from the top down.
    std::string_view parent_name;
    // The leading slash gives an empty name, which is skipped. In /mnt/.Trash/1000/files, "1000"
    // matches because parent_name is then ".Trash".
    std::string_view rest(*real);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        if (!name.empty()) {
            if (is_volume_trash_name(name, parent_name)) {
                return true;
            }
            parent_name = name;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(slash + 1);
    }
    return false;
}

}  // namespace tws::os
