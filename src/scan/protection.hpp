#pragma once
// The scan's protection stage: each file of a group, once the group is
// formed, gets the reason it is protected for (os/protected_locations.hpp
// has the rules), and the group counts as reclaimable only what may go.
// Only the files of groups are judged: on a whole drive that is a fraction
// of the files walked. A file's real location is its root's, looked up
// once, with the rest of its path: the walk follows no link below a root.
// (An action judges again, on the folder it opens.)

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

    // roots: the scan's roots, as the collected paths begin.
    ProtectionStage(SystemFuture system, const std::vector<std::string>& chosen_folders,
                    const std::vector<std::string>& roots);

    // Sets each file's protection and the group's total_size. Called on one
    // thread at a time.
    void mark(DuplicateGroup& group);

private:
    struct Root {
        std::string given;
        std::string real;  // empty when it could not be resolved
    };

    const os::ProtectedLocations& rules();
    // The real location of a collected path; empty when unknown.
    std::string_view real_location(std::string_view path);
    const std::string& real_folder(const std::string& folder);

    SystemFuture m_system;
    std::vector<std::string> m_chosen_folders;
    std::vector<Root> m_roots;  // longest first
    bool m_roots_resolved = false;
    std::optional<os::ProtectedLocations> m_rules;
    std::string m_real;  // where a real location is assembled
    // Folders of paths below no root, and their real locations ("" when unknown).
    std::unordered_map<std::string, std::string> m_real_folders;
};

// What removing copies of the group may free: the group's own figure when no
// copy is protected; otherwise every copy that is not protected may go (a
// protected one is kept), and a group of protected copies frees nothing.
std::uint64_t reclaimable_bytes(const DuplicateGroup& group);

}  // namespace tws::scan
