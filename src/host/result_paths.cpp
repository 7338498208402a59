/*
 * Keeps the listed files in a map by path, under one mutex, with a counter that tells the current
 * scan from earlier ones. start_scan empties the map and hands out the next ticket; remember and
 * relist bring a ticket back and change nothing once it is outdated. Lookups return copies, so no
 * caller holds a reference into the guarded map.
 */
#include "host/result_paths.hpp"

#include "scan/records.hpp"

namespace tws {

std::uint64_t ResultPaths::start_scan(const std::vector<std::string>& protected_folders) {
    const std::lock_guard lock(m_mutex);
    m_files.clear();
    m_protected_folders = protected_folders;
    return ++m_last_ticket;
}

std::vector<std::string> ResultPaths::protected_folders() const {
    const std::lock_guard lock(m_mutex);
    return m_protected_folders;
}

void ResultPaths::remember(const ScanResult& result, std::uint64_t ticket) {
    // Built before the lock is taken, so other threads wait only for the ticket test and the swap.
    std::unordered_map<std::string, ListedFile> files;
    for (std::size_t index = 0; index < result.groups.size(); ++index) {
        const DuplicateGroup& group = result.groups[index];
        const bool compared = content_compared(group);
        for (const DuplicateFile& file : group.files) {
            files.insert_or_assign(
                file.full_path,
                ListedFile{FileStamp{file.size, file.modified, file.file_id(), file.status_changed}, compared, index});
        }
    }
    const std::lock_guard lock(m_mutex);
    // If scan 2 has started, a late answer with ticket 1 stops here.
    if (ticket != m_last_ticket) return;
    m_files.swap(files);
}

void ResultPaths::forget(const std::vector<std::string>& paths) {
    const std::lock_guard lock(m_mutex);
    for (const std::string& path : paths) m_files.erase(path);
}

void ResultPaths::restamp(const std::vector<std::pair<std::string, FileStamp>>& stamps) {
    const std::lock_guard lock(m_mutex);
    for (const auto& [path, stamp] : stamps) {
        const auto listed = m_files.find(path);
        // An unlisted path is skipped, so a new stamp cannot bring back a forgotten file.
        if (listed != m_files.end()) listed->second.stamp = stamp;
    }
}

std::uint64_t ResultPaths::ticket() const {
    const std::lock_guard lock(m_mutex);
    return m_last_ticket;
}

void ResultPaths::relist(const std::string& path, const ListedFile& file, std::uint64_t ticket) {
    const std::lock_guard lock(m_mutex);
    if (ticket != m_last_ticket) return;
    m_files.insert_or_assign(path, file);
}

bool ResultPaths::holds(const std::string& path) const {
    const std::lock_guard lock(m_mutex);
    return m_files.contains(path);
}

std::optional<ListedFile> ResultPaths::find(const std::string& path) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_files.find(path);
    if (found == m_files.end()) return std::nullopt;
    return found->second;
}

Status ResultPaths::check(const std::string& path) const {
    // holds locks the mutex itself; locking it here too would deadlock, as it is not recursive.
    if (holds(path)) return Ok{};
    return Error{"Refused: " + path + " is " + std::string(refusal_text(Refusal::not_in_results))};
}

}  // namespace tws
