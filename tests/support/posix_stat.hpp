#pragma once
// The entry's own metadata (a link is not followed), for the Linux-only tests.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace tws::test {

inline struct stat stat_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

}  // namespace tws::test
