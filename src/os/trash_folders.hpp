#pragma once
// The folders where the desktop keeps the files a person has thrown away.
// What lies there is not a surplus copy: removing it again would leave the
// trash's own records pointing at nothing, so a scan never looks inside.
//
// On Linux (the freedesktop.org trash): the home trash, $XDG_DATA_HOME/Trash
// (by default ~/.local/share/Trash), and on any volume, at any depth, the
// folders .Trash-<uid> and .Trash/<uid>. Any all-digit user id counts: the
// trash of another user is trash as well. (On Windows the counterpart is
// each volume's $Recycle.Bin.)

#include "os/file_status.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tws::os {

class TrashFolders {
public:
    // Looks up the home trash of this process's user, once.
    TrashFolders();

    // Whether a folder met in a walk is a trash folder: its name, the name of
    // the folder that holds it (the real one, not the name of a link to it),
    // and its metadata when that could be read.
    [[nodiscard]] bool is_trash_folder(std::string_view name, std::string_view parent_name,
                                       const std::optional<FileStatus>& status) const;

    // Whether the path is a trash folder or lies inside one, judged on its
    // real location (links resolved). False when the path cannot be resolved.
    [[nodiscard]] bool holds(const std::string& path) const;

private:
    std::optional<FileStatus> m_home_trash;
    std::string m_home_trash_path;  // real path; empty when there is none
};

}  // namespace tws::os
