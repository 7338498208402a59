#pragma once
// The modification time and the identity of a file in the form the scan
// records them, so an action can compare the two exactly.

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace tws::os {

inline double modified_seconds(const struct timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

inline std::string file_id_text(std::uint64_t device, std::uint64_t inode) {
    return std::to_string(device) + ":" + std::to_string(inode);
}

}  // namespace tws::os
