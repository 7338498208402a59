#pragma once
// A table of files in a tree and the reason each is protected for ("" for none).

#include "os/protected_locations.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <span>

namespace tws::os::test {

struct ProtectionCase {
    const char* path;  // in the tree
    const char* reason;
};

inline void expect_reasons(const ProtectedLocations& rules, const tws::test::TempTree& tree,
                           std::span<const ProtectionCase> cases) {
    for (const ProtectionCase& c : cases) {
        EXPECT_EQ(protection_code(rules.of_path(tree.path(c.path))), c.reason) << c.path;
    }
}

}  // namespace tws::os::test
