#include "host/result_paths.hpp"

#include "scan/records.hpp"

namespace tws {

void ResultPaths::remember(const ScanResult& result) {
    std::unordered_set<std::string> paths;
    for (const DuplicateGroup& group : result.groups) {
        for (const DuplicateFile& file : group.files) paths.insert(file.full_path);
    }
    const std::lock_guard lock(m_mutex);
    m_paths.swap(paths);
}

void ResultPaths::forget(const std::vector<std::string>& paths) {
    const std::lock_guard lock(m_mutex);
    for (const std::string& path : paths) m_paths.erase(path);
}

bool ResultPaths::holds(const std::string& path) const {
    const std::lock_guard lock(m_mutex);
    return m_paths.contains(path);
}

Status ResultPaths::check(const std::string& path) const {
    if (holds(path)) return Ok{};
    return Error{"Refused: " + path + " is " + std::string(not_in_results_message)};
}

}  // namespace tws
