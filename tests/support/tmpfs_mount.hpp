#pragma once
// A small tmpfs of its own for one test: another file system at a known
// place, mounted on a fresh folder (which needs root, as the tests run in
// CI) and unmounted and removed when it goes out of scope, whatever the test
// did meanwhile.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace tws::test {

class TmpfsMount {
public:
    TmpfsMount() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/twinsweep-tmpfs-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            m_failure = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        m_path = pattern;
        if (::mount("tmpfs", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m,mode=0755") != 0) {
            m_failure = "mounting a tmpfs on " + m_path + ": " + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~TmpfsMount() {
        // Detached: a file a test left open does not keep it mounted.
        if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty()) ::rmdir(m_path.c_str());
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    [[nodiscard]] bool mounted() const { return m_mounted; }
    // Why it is not mounted.
    [[nodiscard]] const std::string& failure() const { return m_failure; }
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::string m_failure;
    bool m_mounted = false;
};

}  // namespace tws::test
