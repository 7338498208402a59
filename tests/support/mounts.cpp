/*
 * Mounts file systems for as long as an object lives. Both constructors first enter the private
 * mount namespace, then mount, and throw when that fails; the destructors unmount. A FuseMount
 * also owns a child process: its constructor returns only once the mount is visible, and its
 * destructor unmounts before it waits for the child.
 */
#include "support/mounts.hpp"

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

namespace tws::test {

namespace {

// Reads errno, so call it straight after the call that failed.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

}  // namespace

void enter_private_mount_namespace() {
    // Set only after both steps have succeeded, so a call after a failure tries again.
    static bool entered = false;
    if (entered) return;
    // Needs root's rights. Children forked later, such as the FUSE server, inherit the namespace.
    if (::unshare(CLONE_NEWNS) != 0) fail("unshare(CLONE_NEWNS)");
    // Nothing mounted from here on reaches the namespace the process came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("making / private");
    entered = true;
}

namespace {

void unmount(const std::string& path) {
    // A busy mount is detached instead: it leaves the path at once and ends with its last user.
    if (::umount2(path.c_str(), 0) != 0) ::umount2(path.c_str(), MNT_DETACH);
}

// A mounted root lies on another device than the folder above it. A path that cannot be read
// counts as not mounted.
bool is_mount_point(const std::string& path) {
    struct stat self {};
    struct stat parent {};
    return ::stat(path.c_str(), &self) == 0 && ::stat((path + "/..").c_str(), &parent) == 0 &&
           self.st_dev != parent.st_dev;
}

}  // namespace

TmpfsMount::TmpfsMount(std::string mountpoint, unsigned size_mib) : m_path(std::move(mountpoint)) {
    enter_private_mount_namespace();
    // For a size_mib of 8 this gives "size=8m,mode=0755,huge=never".
    const std::string options = "size=" + std::to_string(size_mib) + "m,mode=0755,huge=never";
    if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) != 0) fail("mounting a tmpfs on " + m_path);
}

TmpfsMount::~TmpfsMount() { unmount(m_path); }

std::uint64_t TmpfsMount::used_bytes() const {
    struct statvfs status {};
    if (::statvfs(m_path.c_str(), &status) != 0) return 0;
    // With 4096-byte blocks, 256 in all and 250 free, this is 6 * 4096 = 24576.
    return (status.f_blocks - status.f_bfree) * status.f_frsize;
}

FuseMount::FuseMount(const std::string& program, const std::string& backing, std::string mountpoint)
    : m_path(std::move(mountpoint)) {
    enter_private_mount_namespace();
    const pid_t parent = ::getpid();
    m_server = ::fork();
    if (m_server < 0) fail("fork");
    if (m_server == 0) {
        // The server must not outlive a test that dies without unmounting.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect, and then no signal would come; a
        // changed parent id shows it.
        if (::getppid() != parent) ::_exit(1);
        ::execl(program.c_str(), program.c_str(), backing.c_str(), m_path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!is_mount_point(m_path)) {
        int status = 0;
        // A server that ended, also one that could not be executed (127), is reaped here. The
        // destructor does not run for a constructor that throws, so each failure path cleans up
        // itself.
        if (::waitpid(m_server, &status, WNOHANG) == m_server) {
            m_server = -1;
            throw std::runtime_error("the FUSE server " + program + " ended before mounting " + m_path);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_server, SIGKILL);
            ::waitpid(m_server, nullptr, 0);
            m_server = -1;
            throw std::runtime_error("the FUSE server did not mount " + m_path + " within 10 s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

FuseMount::~FuseMount() {
    unmount(m_path);
    if (m_server < 0) return;
    // Unmounted, the server's loop ends on its own; a stuck one is killed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // waitpid answers 0 while the child still runs.
    while (::waitpid(m_server, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_server, SIGKILL);
            ::waitpid(m_server, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace tws::test
