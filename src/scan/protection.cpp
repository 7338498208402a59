#include "scan/protection.hpp"

#include "core/path_text.hpp"
#include "os/file_status.hpp"
#include "scan/progress.hpp"

#include <algorithm>

namespace tws::scan {

ProtectionStage::SystemFuture ProtectionStage::read_system_locations() {
    return std::async(std::launch::async, [] { return os::system_locations(); });
}

ProtectionStage::ProtectionStage(SystemFuture system, const std::vector<std::string>& chosen_folders)
    : m_system(std::move(system)), m_chosen_folders(chosen_folders) {}

const os::ProtectedLocations& ProtectionStage::rules() {
    if (!m_rules) m_rules.emplace(m_system.get(), m_chosen_folders);
    return *m_rules;
}

const std::string& ProtectionStage::real_folder(const std::string& folder) {
    const auto known = m_real_folders.find(folder);
    if (known != m_real_folders.end()) return known->second;
    os::Folder opened;
    std::optional<std::string> real;
    if (opened.open(folder)) real = os::real_path_of(opened);
    if (!real) real = os::real_path(folder);
    return m_real_folders.emplace(folder, real.value_or(std::string())).first->second;
}

void ProtectionStage::mark(DuplicateGroup& group) {
    const os::ProtectedLocations& protected_locations = rules();
    for (DuplicateFile& file : group.files) {
        const FolderAndName parts = split_path(file.full_path);
        file.protection = protected_locations.of_file(real_folder(parts.folder), parts.name, file.full_path);
    }
    const std::uint64_t reclaimable = reclaimable_bytes(group);
    if (reclaimable != group.total_size) {
        group.total_size = reclaimable;
        group.formatted_total_size = format_size(reclaimable);
    }
}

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
