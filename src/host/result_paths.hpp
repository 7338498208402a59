#pragma once
// The paths of the files in the latest scan's answer, less those the file
// actions have removed or moved since: the only files the page may have
// opened or shown in their folder. Safe to use from any thread.

#include "core/error.hpp"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tws {

struct ScanResult;

inline constexpr std::string_view not_in_results_message = "not in the current results list";

class ResultPaths {
public:
    // Replaces the list with the files of this answer.
    void remember(const ScanResult& result);
    void forget(const std::vector<std::string>& paths);
    [[nodiscard]] bool holds(const std::string& path) const;
    // Ok, or "Refused: PATH is not in the current results list".
    [[nodiscard]] Status check(const std::string& path) const;

private:
    mutable std::mutex m_mutex;
    std::unordered_set<std::string> m_paths;
};

}  // namespace tws
