#pragma once
// How many processors this process may run on at once.

#include <cstddef>

namespace tws::os {

// The processors of the process's affinity mask, fewer when a processor
// quota of its control group allows less (Linux); at least 1. A machine's
// count of processors says nothing of what `taskset` or a container leaves.
std::size_t usable_processors();

}  // namespace tws::os
