#pragma once
// Seams for tests: points inside a scan where a test can change the world
// (move the clock, remove a file) at a named moment. Unset hooks cost one
// empty check each.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace tws {

namespace os {
class SystemLocations;
}  // namespace os

struct ScanSeams {
    // The clock of the progress throttle.
    std::function<std::chrono::steady_clock::time_point()> clock;
    // Once collection is done and before any file is sized.
    std::function<void()> after_collection;
    // When the walk is about to enter a folder (the folder's path).
    std::function<void(std::string_view)> before_entering_folder;
    // Before each size group is compared (its index, largest size first),
    // ahead of that group's progress point.
    std::function<void(std::size_t)> before_size_group;
    // The threads that size and read files, the scan's own counted; 0: one
    // for each processor.
    std::size_t scan_threads = 0;
    // Where the system's own files are, in place of the running system's.
    std::function<std::shared_ptr<const os::SystemLocations>()> system_locations;
    // The scan without its protection stage, for a benchmark of that
    // stage's cost; no file is then marked protected.
    bool without_protection = false;
};

}  // namespace tws
