#pragma once
// Protected locations: files that a scan shows, so a person sees that a copy
// lies somewhere safe, but that no action ever marks, moves or removes.
//
// A file is protected when one of these rules holds; the first that holds
// gives the reason:
//   1. The operating system owns it: SystemLocations, one implementation per
//      platform (package, or system).
//   2. It lies in a version-control store: inside a folder named .git, .hg,
//      .svn or .bzr at any depth, or it is a .git file (the pointer of a
//      worktree or submodule to its store). Names compare without regard to
//      case, as a case-insensitive file system would.
//   3. It lies in, or below, a folder the person protects.
// Each rule is judged on the file's real location (its folder with every link
// resolved: a link to /usr/lib is still /usr/lib) and also on the path the
// file was named by, so that neither a link nor a folder moved behind the
// path's back takes a file out of its rule. The file's own last component is
// never followed: a link is judged where it lies, not where it points.

#include "os/file_operations.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tws::os {

enum class Protection : unsigned char { none, system, package, repository, chosen };

// The reason's code in the scan's records: "system", "package",
// "repository", "chosen"; empty for none.
std::string_view protection_code(Protection protection);

// Where the operating system keeps its own files.
class SystemLocations {
public:
    SystemLocations() = default;
    virtual ~SystemLocations() = default;
    SystemLocations(const SystemLocations&) = delete;
    SystemLocations& operator=(const SystemLocations&) = delete;

    // package when the system's package manager lists the file, system when
    // it lies in one of the system's own folders, none otherwise.
    // Precondition: the path is absolute and normalised, links resolved.
    [[nodiscard]] virtual Protection owner_of(std::string_view real_path) const = 0;
};

// The running system's own locations, looked up (and its package database
// read) once, when made.
std::shared_ptr<const SystemLocations> system_locations();

// The real location of an opened folder as it is now, whatever happened to
// the path it was opened by; an error when the system cannot tell.
Expected<std::string> real_path_of(const Folder& folder);

class ProtectedLocations {
public:
    // The running system's locations and the folders the person protects.
    explicit ProtectedLocations(const std::vector<std::string>& chosen_folders);
    // For tests and for callers that already hold the system's locations.
    ProtectedLocations(std::shared_ptr<const SystemLocations> system, const std::vector<std::string>& chosen_folders);

    // A file named by a path, as a scan met it: judged on the path and on its
    // folder's real location.
    [[nodiscard]] Protection of_path(std::string_view path) const;

    // An entry of an opened folder, as a file action holds it: judged on the
    // folder's real location, read through the descriptor (so a folder
    // swapped since the path was given is judged as what was opened), and on
    // the path the action was given.
    [[nodiscard]] Protection of_entry(const Folder& folder, std::string_view name, std::string_view given_path) const;

    // The rules on a file whose folder's real location is already known
    // (real_folder; empty when it could not be found) and the path it was
    // named by. of_path and of_entry come down to this.
    [[nodiscard]] Protection of_file(std::string_view real_folder, std::string_view name,
                                     std::string_view given_path) const;

    // The same with the file's real location whole (empty when unknown).
    [[nodiscard]] Protection of_real_file(std::string_view real_path, std::string_view given_path) const;

private:
    [[nodiscard]] Protection of_location(std::string_view path) const;

    std::shared_ptr<const SystemLocations> m_system;
    // Normalised, each as given and, where it exists, as its real location.
    std::vector<std::string> m_chosen;
};

}  // namespace tws::os
