#pragma once
// The scan's protection stage: each file of a group, once the group is
// formed, gets the reason it is protected for (os/protected_locations.hpp
// has the rules), and the group counts as reclaimable only what may go.
// Only the files of groups are judged, each folder's real location looked up
// once: on a whole drive that is a fraction of the files walked.

#include "os/protected_locations.hpp"
#include "scan/records.hpp"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tws::scan {

class ProtectionStage {
public:
    using SystemFuture = std::future<std::shared_ptr<const os::SystemLocations>>;

    // The running system's locations, read on a thread of their own so that
    // reading the package database overlaps the walk.
    static SystemFuture read_system_locations();

    ProtectionStage(SystemFuture system, const std::vector<std::string>& chosen_folders);

    // Sets each file's protection and the group's total_size. Called on one
    // thread at a time.
    void mark(DuplicateGroup& group);

private:
    const os::ProtectedLocations& rules();
    const std::string& real_folder(const std::string& folder);

    SystemFuture m_system;
    std::vector<std::string> m_chosen_folders;
    std::optional<os::ProtectedLocations> m_rules;
    // A folder as the scan names it and its real location ("" when unknown).
    std::unordered_map<std::string, std::string> m_real_folders;
};

// What removing copies of the group may free: the group's own figure when no
// copy is protected; otherwise every copy that is not protected may go (a
// protected one is kept), and a group of protected copies frees nothing.
std::uint64_t reclaimable_bytes(const DuplicateGroup& group);

}  // namespace tws::scan
