#pragma once
// The Linux system's own files:
//   1. every file that dpkg lists (package), read from its database once;
//   2. everything below /usr, /etc, /boot, /opt, /srv, /snap, /nix, /gnu,
//      /bin, /sbin, /var and every /lib* folder, except below /var/tmp, the
//      one of them meant for people's files (system);
//   3. Flatpak installations: /var/lib/flatpak (within rule 2) and the
//      person's ~/.local/share/flatpak (system).
// dpkg names files by the paths its packages ship; where the system folds
// /lib, /bin and /sbin into /usr (links at the top of the tree), a real
// location such as /usr/lib/x is looked up as /lib/x as well.

#include "os/protected_locations.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tws::os {

struct LinuxSystemLayout {
    std::string root = "/";                            // where the system's tree starts
    std::string package_lists = "/var/lib/dpkg/info";  // dpkg's <package>.list files
    std::string home;                                  // the person's home; empty for none
};

class LinuxSystemLocations final : public SystemLocations {
public:
    explicit LinuxSystemLocations(const LinuxSystemLayout& layout);

    [[nodiscard]] Protection owner_of(std::string_view real_path) const override;

private:
    [[nodiscard]] bool listed(std::string_view system_path) const;
    [[nodiscard]] bool in_system_folder(std::string_view system_path) const;

    std::string m_root;  // the root's real location; empty for "/"
    std::vector<std::string> m_flatpak;
    // Hashes of every path the package lists name, sorted: a collision
    // could only protect a file too many, never one too few.
    std::vector<std::uint64_t> m_listed;
    // A folder's real location and the name dpkg may know it by (/usr/lib, /lib).
    std::vector<std::pair<std::string, std::string>> m_aliases;
};

}  // namespace tws::os
