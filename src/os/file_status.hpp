#pragma once
// Metadata of a path, as the scan asks for it: with links followed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tws::os {

enum class FileKind : unsigned char { regular, folder, other };

struct FileStatus {
    FileKind kind = FileKind::other;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
};

// Metadata with links followed; nullopt (and errno set) when it cannot be read.
std::optional<FileStatus> status_of(const std::string& path);

// True for the kernel's pseudo file systems (proc, sysfs, cgroup, debugfs and
// the like), whose files state sizes that are not their content.
bool on_pseudo_file_system(const std::string& path);

// Sizes many paths one after another. Paths that share a folder are looked up
// relative to that folder, which keeps the kernel from walking the whole path
// again for each of them. The answer is the same as status_of's.
class SiblingStatus {
public:
    SiblingStatus() = default;
    ~SiblingStatus();
    SiblingStatus(const SiblingStatus&) = delete;
    SiblingStatus& operator=(const SiblingStatus&) = delete;

    std::optional<FileStatus> status_of(std::string_view path);

private:
    void close_folder();
    std::string m_folder;
    int m_folder_fd = -1;
    bool m_folder_tried = false;
};

}  // namespace tws::os
