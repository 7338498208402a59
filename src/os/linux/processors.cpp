#include "os/processors.hpp"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>

namespace tws::os {

namespace {

// The processors the affinity mask holds; a set sized for many processors,
// as a fixed cpu_set_t stops at 1024.
std::size_t affinity_processors() {
    constexpr int most = 8192;
    cpu_set_t* set = CPU_ALLOC(most);
    if (set == nullptr) return 1;
    const std::size_t bytes = CPU_ALLOC_SIZE(most);
    std::size_t count = 1;
    if (::sched_getaffinity(0, bytes, set) == 0) {
        count = static_cast<std::size_t>(CPU_COUNT_S(bytes, set));
    }
    CPU_FREE(set);
    return std::max<std::size_t>(count, 1);
}

// The processors' worth of time a control group's cpu.max grants (cgroup
// v2: "QUOTA PERIOD", or "max PERIOD" for no limit); 0 when there is none.
std::size_t quota_processors() {
    std::ifstream membership("/proc/self/cgroup");
    std::string line;
    std::string group;
    while (std::getline(membership, line)) {
        if (line.starts_with("0::")) group = line.substr(3);
    }
    if (group.empty()) return 0;
    std::ifstream limit("/sys/fs/cgroup" + group + "/cpu.max");
    std::string quota;
    long long period = 0;
    if (!(limit >> quota >> period) || quota == "max" || period <= 0) return 0;
    long long granted = 0;
    // The leading number, as the kernel writes it; anything else grants nothing.
    if (std::from_chars(quota.data(), quota.data() + quota.size(), granted).ec != std::errc{} || granted <= 0) return 0;
    return static_cast<std::size_t>((granted + period - 1) / period);
}

}  // namespace

std::size_t usable_processors() {
    const std::size_t affinity = affinity_processors();
    const std::size_t quota = quota_processors();
    return quota == 0 ? affinity : std::clamp<std::size_t>(quota, 1, affinity);
}

}  // namespace tws::os
