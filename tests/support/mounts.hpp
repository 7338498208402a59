#pragma once
// File systems a test mounts for itself (Linux, as root): a small tmpfs, and
// the test FUSE file system (support/fuse_passthrough.cpp) over a backing
// folder. The first mount moves the test process into a mount namespace of
// its own: nothing it mounts is seen outside, and whatever is still mounted
// when the process ends (a failed assertion, a crash) goes with it.
// Each mount is also undone when its object goes out of scope.
// A mount that cannot be made throws, which fails the test.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace tws::test {

// Moves the test process into a mount namespace of its own, once: what it
// mounts from then on is seen nowhere else and goes when it ends.
void enter_private_mount_namespace();

// A tmpfs of size_mib MiB on the folder mountpoint (which must exist).
class TmpfsMount {
public:
    TmpfsMount(std::string mountpoint, unsigned size_mib);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    // The bytes in use, from statvfs: tmpfs counts every page of every file,
    // named or not, the moment it is written (small pages only: the mount
    // asks for no huge ones).
    [[nodiscard]] std::uint64_t used_bytes() const;

private:
    std::string m_path;
};

// The test FUSE file system, mounting backing on mountpoint (both folders
// must exist), served by a child process that dies with the test process.
class FuseMount {
public:
    // program: the path of twinsweep_test_fuse.
    FuseMount(const std::string& program, const std::string& backing, std::string mountpoint);
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
    pid_t m_server = -1;
};

}  // namespace tws::test
