#pragma once
// A temporary tree on /dev/shm, a tmpfs: another file system than the one
// TempTree uses by default, for moves and trash lookups across file systems.

#include "support/temp_tree.hpp"

#include <cstdlib>
#include <memory>
#include <string>

namespace tws::test {

// A temporary tree below folder.
inline std::unique_ptr<TempTree> tree_in(const std::string& folder, std::string_view description = {}) {
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    ::setenv("TMPDIR", folder.c_str(), 1);
    auto tree = std::make_unique<TempTree>(description);
    if (previous) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    return tree;
}

inline std::unique_ptr<TempTree> shm_tree(std::string_view description = {}) {
    return tree_in("/dev/shm", description);
}

}  // namespace tws::test
