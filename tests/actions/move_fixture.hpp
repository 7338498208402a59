/*
 * Runs a move with its events thrown away and a cancel flag that stays false, so a test judges it
 * by the returned ActionResult and by what entries_of then finds on disk.
 */
#pragma once
// Moving files quietly, into a folder or below it along their own folder path.

#include "actions/actions.hpp"
#include "support/file_items.hpp"
#include "support/platform.hpp"
#include "support/temp_tree.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tws {

using test::file_items;
using test::TempTree;
using Failure = std::pair<std::string, std::string>;

inline ActionResult move_quietly(const std::vector<std::string>& files, const std::string& target) {
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    return move_files_to_folder(file_items(files), target, sink, cancel);
}

inline ActionResult move_keeping_structure(const std::vector<std::string>& files, const std::string& target) {
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    return move_files_to_folder(file_items(files), target, MoveLayout::keep_structure, sink, cancel);
}

// The names in a folder, sorted.
inline std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> names;
    // Goes one level deep and includes hidden names, which is how a leftover temporary shows up in
    // a comparison.
    for (const auto& entry : std::filesystem::directory_iterator(test::platform::fs_path(folder))) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator gives no fixed order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tws
