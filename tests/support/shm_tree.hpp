#pragma once
// A temporary tree on /dev/shm, a tmpfs: another file system than the one
// TempTree uses by default, for moves and trash lookups across file systems.

#include "support/scoped_env.hpp"
#include "support/temp_tree.hpp"

#include <memory>
#include <string>

namespace tws::test {

// A temporary tree below folder.
inline std::unique_ptr<TempTree> tree_under(const std::string& folder, std::string_view description = {}) {
    const ScopedEnv below("TMPDIR", folder);
    return std::make_unique<TempTree>(description);
}

inline std::unique_ptr<TempTree> shm_tree(std::string_view description = {}) {
    return tree_under("/dev/shm", description);
}

}  // namespace tws::test
