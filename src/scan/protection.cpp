/*
 * Judges the files of each formed group by their real locations and lowers the group's total to
 * what may be removed. The constructor only stores its input; the first mark waits for the
 * system's locations and resolves the roots, and later calls reuse both. A path is resolved
 * through the longest root above it, or through its folder when no root matches. The buffer and
 * the folder cache are shared between calls without a lock.
 */
#include "scan/protection.hpp"

#include "core/path_text.hpp"
#include "core/system.hpp"
#include "os/file_status.hpp"
#include "scan/progress.hpp"

#include <algorithm>

namespace tws::scan {

ProtectionStage::SystemFuture ProtectionStage::read_system_locations() {
    return std::async(std::launch::async, [] { return os::system_locations(); });
}

ProtectionStage::ProtectionStage(SystemFuture system, const std::vector<std::string>& chosen_folders,
                                 const std::vector<std::string>& roots)
    : m_system(std::move(system)), m_chosen_folders(chosen_folders) {
    for (const std::string& root : roots) {
        if (!root.empty()) m_roots.push_back(Root{root, {}});
    }
    // The longest root a path lies below is the one it was walked from.
    std::stable_sort(m_roots.begin(), m_roots.end(),
                     [](const Root& a, const Root& b) { return a.given.size() > b.given.size(); });
}

// The future can be read only once, so the rules are built on the first call and kept; get blocks
// until the other thread has finished.
const os::ProtectedLocations& ProtectionStage::rules() {
    if (!m_rules) m_rules.emplace(m_system.get(), m_chosen_folders);
    if (!m_roots_resolved) {
        for (Root& root : m_roots) root.real = os::real_path(root.given).value_or(std::string());
        m_roots_resolved = true;
    }
    return *m_rules;
}

// The returned view points into m_real and holds only until the next call.
std::string_view ProtectionStage::real_location(std::string_view path) {
    for (const Root& root : m_roots) {
        if (!path.starts_with(root.given)) continue;
        std::string_view rest = path.substr(root.given.size());
        // For the root "/data", the path "/database/x" leaves "base/x", which begins with no
        // separator and is passed over. A root that itself ends in a separator, such as "/", needs
        // none after it.
        if (!rest.empty() && !system::is_separator(root.given.back()) && !system::is_separator(rest.front())) {
            continue;  // a sibling whose name begins with the root's
        }
        // An unresolved root ends the search: a shorter root is not tried, and the location is
        // unknown.
        if (root.real.empty()) return {};
        while (!rest.empty() && system::is_separator(rest.front())) rest.remove_prefix(1);
        m_real = rest.empty() ? root.real : join_path(root.real, rest);
        return m_real;
    }
    const FolderAndName parts = split_path(path);
    const std::string& folder = real_folder(parts.folder);
    if (folder.empty() || parts.name.empty()) return {};
    m_real = join_path(folder, parts.name);
    return m_real;
}

// Failures are cached as empty strings too, so a folder is looked up once however many files it
// holds. The reference stays good when the map grows, as std::unordered_map does not move its
// elements.
const std::string& ProtectionStage::real_folder(const std::string& folder) {
    const auto known = m_real_folders.find(folder);
    if (known != m_real_folders.end()) return known->second;
    os::Folder opened;
    auto real = opened.open(folder) ? os::real_path_of(opened) : Expected<std::string>(Error{});
    if (!real) real = os::real_path(folder);
    return m_real_folders.emplace(folder, real.value_or(std::string())).first->second;
}

void ProtectionStage::mark(DuplicateGroup& group) {
    const os::ProtectedLocations& protected_locations = rules();
    for (DuplicateFile& file : group.files) {
        file.protection = protected_locations.of_real_file(real_location(file.full_path), file.full_path);
    }
    const std::uint64_t reclaimable = reclaimable_bytes(group);
    // Unequal only when a copy is protected, so the text is formatted again just for those groups.
    if (reclaimable != group.total_size) {
        group.total_size = reclaimable;
        group.formatted_total_size = format_size(reclaimable);
    }
}

// Three copies of 10 bytes with one protected give 20; without a protected copy the group's own
// total is returned, not the sum of 30.
std::uint64_t reclaimable_bytes(const DuplicateGroup& group) {
    const auto is_protected = [](const DuplicateFile& file) { return file.protection != os::Protection::none; };
    if (std::none_of(group.files.begin(), group.files.end(), is_protected)) return group.total_size;
    std::uint64_t sum = 0;
    for (const DuplicateFile& file : group.files) {
        if (!is_protected(file)) sum = saturating_add(sum, file.size);
    }
    return sum;
}

}  // namespace tws::scan
