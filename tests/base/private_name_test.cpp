#include "base/private_name.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tws {
namespace {

TEST(PrivateName, IsThePrefixAndFreshCharactersEachTime) {
    std::set<std::string> names;
    for (int i = 0; i < 100; ++i) {
        const std::string name = private_name(".twinsweep-partial-", 6);
        EXPECT_TRUE(is_private_name(name, ".twinsweep-partial-", 6)) << name;
        names.insert(name);
    }
    // 62^6 names: a repeat among a hundred would mean a generator that does not vary.
    EXPECT_EQ(names.size(), 100U);
}

TEST(PrivateName, OnlyThePrefixAndExactlyThatManyOfItsCharactersAreOne) {
    const struct {
        const char* name;
        bool expected;
    } cases[] = {
        {".x-Ab3dE9", true},   {".x-Ab3dE", false},  // too short
        {".x-Ab3dE9Z", false},                       // too long
        {".x-Ab3d.9", false},                        // a character the random part never has
        {".y-Ab3dE9", false},                        // another prefix
        {"Ab3dE9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_private_name(c.name, ".x-", 6), c.expected) << c.name;
}

}  // namespace
}  // namespace tws
