#pragma once
// Running the real scan on temporary trees and reading its answer back.

#include "scan/scan.hpp"
#include "support/platform.hpp"
#include "support/recording_sink.hpp"
#include "support/temp_tree.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace tws::test {

inline std::vector<Json> payloads(const RecordingSink& sink, std::string_view name) {
    std::vector<Json> found;
    for (const auto& event : sink.events()) {
        if (event.name == name) found.push_back(event.payload);
    }
    return found;
}

inline ScanRequest request_for(std::vector<std::string> paths, std::string type = "deep", std::string depth = "all",
                               std::vector<std::string> extensions = {}) {
    ScanRequest request;
    request.paths = std::move(paths);
    request.scan_type = scan_type_named(type).value();
    request.scan_depth = scan_depth_named(depth).value();
    request.allowed_extensions = std::move(extensions);
    return request;
}

// Paths made relative to the tree, so that cases read as their data.
inline std::string relative(const TempTree& tree, const std::string& path) {
    const std::string prefix = tree.root() + test::platform::separator;
    if (!path.starts_with(prefix)) return path;
    std::string inside = path.substr(prefix.size());
    // Written with "/" on every platform.
    std::replace(inside.begin(), inside.end(), test::platform::separator, '/');
    return inside;
}

// Each group's files as relative paths, in the group's order.
inline std::vector<std::vector<std::string>> group_paths(const TempTree& tree, const ScanResult& result) {
    std::vector<std::vector<std::string>> groups;
    for (const auto& group : result.groups) {
        std::vector<std::string> paths;
        for (const auto& file : group.files) paths.push_back(relative(tree, file.full_path));
        groups.push_back(std::move(paths));
    }
    return groups;
}

// The same, with groups and their files sorted: for cases where only membership counts.
inline std::vector<std::vector<std::string>> sorted_groups(const TempTree& tree, const ScanResult& result) {
    auto groups = group_paths(tree, result);
    for (auto& group : groups) std::sort(group.begin(), group.end());
    std::sort(groups.begin(), groups.end());
    return groups;
}

// The skipped items as "relative path: reason", in order.
inline std::vector<std::string> skipped_with_reasons(const TempTree& tree, const std::vector<SkippedItem>& items) {
    std::vector<std::string> lines;
    for (const auto& item : items) lines.push_back(relative(tree, item.path) + ": " + item.reason());
    return lines;
}

}  // namespace tws::test
