#pragma once
// Paths as a file action's list with nothing to check, as a bare path string
// in the command's arguments gives them.

#include "core/arguments.hpp"

#include <string>
#include <vector>

namespace tws::test {

inline std::vector<FileItem> file_items(const std::vector<std::string>& paths) {
    std::vector<FileItem> items;
    items.reserve(paths.size());
    for (const std::string& path : paths) {
        items.push_back(FileItem{.path = path, .stamp = {}, .kept_copies = {}, .compare_content = true, .bare = true});
    }
    return items;
}

}  // namespace tws::test
