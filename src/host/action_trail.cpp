/*
 * Remembers by path what the file actions put away, so that a restore can be checked against it:
 * keep adds entries, find checks one, take removes it, and clear empties the trail. Each of them
 * holds the mutex while it touches the map.
 */
#include "host/action_trail.hpp"

namespace tws {

void ActionTrail::clear() {
    const std::lock_guard lock(m_mutex);
    m_entries.clear();
}

void ActionTrail::keep(const ActionResult& result, const ResultPaths& list) {
    // Must run before the list forgets these files, or find has nothing to record. The entries are
    // gathered before the trail's own lock is taken.
    const std::uint64_t ticket = list.ticket();
    std::vector<TrailEntry> kept;
    for (const bool trashed : {true, false}) {
        for (const PlacedFile& file : trashed ? result.trashed : result.moved) {
            if (auto item = restore_item(file, trashed))
                kept.push_back(TrailEntry{*item, list.find(file.path), ticket});
        }
    }
    const std::lock_guard lock(m_mutex);
    for (TrailEntry& entry : kept) {
        // The key is copied out first, because the entry holding it is moved in the same call.
        std::string path = entry.item.path;
        m_entries.insert_or_assign(std::move(path), std::move(entry));
    }
}

std::optional<TrailEntry> ActionTrail::find(const RestoreItem& item) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(item.path);
    if (found == m_entries.end()) return std::nullopt;
    const RestoreItem& kept = found->second.item;
    // The same path is not enough: it may by now stand for another entry.
    if (kept.entry != item.entry || kept.trashed != item.trashed) return std::nullopt;
    return found->second;
}

std::optional<TrailEntry> ActionTrail::take(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(path);
    if (found == m_entries.end()) return std::nullopt;
    TrailEntry entry = std::move(found->second);
    m_entries.erase(found);
    return entry;
}

}  // namespace tws
