#pragma once
// An entry's own metadata (lstat), for the Linux-only tests of this folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace tws {

inline struct stat stat_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

}  // namespace tws
