#include "support/xfs_image.hpp"

#include "support/mounts.hpp"
#include "support/platform.hpp"
#include "support/shm_tree.hpp"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tws::test {

namespace {

// mkfs.xfs makes no smaller file system; the image is sparse, so it takes
// only what is written to it.
constexpr off_t image_bytes = off_t{320} * 1024 * 1024;

void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

void run(const std::string& program, const std::vector<std::string>& args) {
    const platform::ProgramRun ran = platform::run_program(program, args);
    if (ran.status != 0) throw std::runtime_error(program + " failed: " + ran.err);
}

}  // namespace

XfsImage::XfsImage() : m_files("mnt/\n") {
    const std::string image = m_files.path("xfs.img");
    m_files.write("xfs.img", "");
    if (::truncate(image.c_str(), image_bytes) != 0) fail("sizing the image");
    run("/usr/sbin/mkfs.xfs", {"-q", "-f", "-m", "reflink=1", image});
    enter_private_mount_namespace();
    // A loop device of its own, released when the file system is unmounted.
    run("/usr/bin/mount", {"-o", "loop", image, root()});
}

XfsImage::~XfsImage() { ::umount2(root().c_str(), MNT_DETACH); }

std::string XfsImage::root() const { return m_files.path("mnt"); }

std::unique_ptr<TempTree> XfsImage::tree(std::string_view description) const { return tree_under(root(), description); }

}  // namespace tws::test
