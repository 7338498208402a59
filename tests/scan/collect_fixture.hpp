/*
 * Lets a test name its roots relative to a TempTree: collect makes them absolute, runs
 * scan::collect_files with a sink that ignores the events, and makes the collected and skipped
 * paths relative again. Files keep the order in which they were collected, so a test that does not
 * care about order passes them through sorted. The seams let a test act in the middle of the walk.
 */
#pragma once
// Running the collection alone on temporary trees, its answer as relative paths.

#include "scan/collect.hpp"
#include "scan_fixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace tws::test {

struct Collected {
    std::vector<std::string> files;
    std::vector<std::string> skipped;  // "relative path: reason"
};

inline Collected collect(const TempTree& tree, const std::vector<std::string>& roots, const std::string& depth = "all",
                         const std::vector<std::string>& extensions = {}, const ScanSeams& seams = {}) {
    std::vector<std::string> paths;
    // A root starting with "/" is used as it stands, such as /proc/self. The check for empty comes
    // first because front() must not be called on an empty string.
    for (const auto& root : roots) paths.push_back(!root.empty() && root.front() == '/' ? root : tree.path(root));
    NullEventSink events;
    scan::Progress progress(events, &std::chrono::steady_clock::now);
    const auto collection = scan::collect_files(request_for(paths, "deep", depth, extensions), progress, seams);
    Collected result;
    for (std::size_t i = 0; i < collection.files.size(); ++i) {
        result.files.push_back(relative(tree, std::string(collection.files[i])));
    }
    result.skipped = skipped_with_reasons(tree, collection.skipped);
    return result;
}

inline std::vector<std::string> collected(const TempTree& tree, const std::vector<std::string>& roots,
                                          const std::string& depth = "all",
                                          const std::vector<std::string>& extensions = {}) {
    return collect(tree, roots, depth, extensions).files;
}

// Takes its list by value, so the caller's own keeps its order.
inline std::vector<std::string> sorted(std::vector<std::string> list) {
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace tws::test
