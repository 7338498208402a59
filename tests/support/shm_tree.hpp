#pragma once
// A temporary tree on /dev/shm, a tmpfs: another file system than the one
// TempTree uses by default, for moves and trash lookups across file systems.

#include "support/scoped_env.hpp"
#include "support/temp_tree.hpp"

#include <memory>
#include <string>

namespace tws::test {

inline std::unique_ptr<TempTree> shm_tree(std::string_view description = {}) {
    const ScopedEnv on_shm("TMPDIR", "/dev/shm");
    return std::make_unique<TempTree>(description);
}

}  // namespace tws::test
