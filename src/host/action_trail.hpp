#pragma once
// What the file actions have put away since the last scan started, and where
// they left it: in the application the only entries restore_files takes, as
// the actions take only files of the results list. Safe to use from any
// thread.

#include "actions/actions.hpp"
#include "host/result_paths.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tws {

struct TrailEntry {
    // The entry as the action left it, with all the action saw of it.
    RestoreItem item;
    // What the results list held of the file, to list it again once it is
    // back, and the ticket of that list (ResultPaths::ticket).
    std::optional<ListedFile> listed;
    std::uint64_t ticket = 0;
};

class ActionTrail {
public:
    // A scan starts: nothing put away before is offered back.
    void clear();
    // Keeps the files the action put away (its trashed and moved lists),
    // with what list, the results list they leave, held of them. A file
    // whose entry could not be read is not kept: it could not be checked.
    void keep(const ActionResult& result, const ResultPaths& list);
    // The entry kept for the item's path, when it is the item's entry.
    [[nodiscard]] std::optional<TrailEntry> find(const RestoreItem& item) const;
    // Forgets the entry of a path that is back, and answers it.
    std::optional<TrailEntry> take(const std::string& path);

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, TrailEntry> m_entries;
};

}  // namespace tws
