#pragma once
// The local disks that can be offered as scan sources: mounted block-device
// file systems, one entry per mount point.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tws::os {

struct DiskMount {
    std::string mount_point;
    std::string source;  // the device, such as /dev/sda1
    std::string fs_type;
};

// The disk mounts of a /proc/self/mountinfo text, in its order: block-device
// file systems only (pseudo, network, optical and RAM file systems and
// read-only system images left out), one entry per mount point (the last
// mount over a point hides the earlier ones).
std::vector<DiskMount> disk_mounts(std::string_view mountinfo_text);

struct Volume {
    std::string mount_point;
    std::string label;  // "" when the device has none
    bool is_removable = false;
    std::uint64_t total_space = 0;
};

// The disk mounts of this process whose mount point is a folder with a
// non-zero size, with label, removable flag and size.
std::vector<Volume> local_volumes();

}  // namespace tws::os
