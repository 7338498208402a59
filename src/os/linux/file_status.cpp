/*
 * Answers what lies at a path by asking the kernel and turning the reply into a FileStatus, or
 * into an error that carries errno and the path. The free functions look up a whole path on each
 * call. SiblingStatus is for many files of the same folders: it takes an open folder handle from
 * FolderHandleCache and looks up just the last name relative to it. The cache owns those handles
 * and closes them on eviction or destruction.
 */
#include "os/file_status.hpp"
#include "os/linux/status_conversion.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace tws::os {

namespace {

// Not all of these have a name in every kernel's headers.
constexpr std::array<unsigned long, 18> pseudo_magics{PROC_SUPER_MAGIC,
                                                      SYSFS_MAGIC,
                                                      CGROUP_SUPER_MAGIC,
                                                      CGROUP2_SUPER_MAGIC,
                                                      DEBUGFS_MAGIC,
                                                      TRACEFS_MAGIC,
                                                      SECURITYFS_MAGIC,
                                                      DEVPTS_SUPER_MAGIC,
                                                      BPF_FS_MAGIC,
                                                      PSTOREFS_MAGIC,
                                                      EFIVARFS_MAGIC,
                                                      SELINUX_MAGIC,
                                                      SMACK_MAGIC,
                                                      BINFMTFS_MAGIC,
                                                      NSFS_MAGIC,
                                                      0x62656570UL /* configfs */,
                                                      0x65735543UL /* fusectl */,
                                                      0x19800202UL /* mqueue */};

// Expects the f_type of statfs, widened to unsigned long so that it compares with the table
// without a sign mismatch.
bool is_pseudo_file_system_magic(unsigned long magic) {
    for (const unsigned long pseudo : pseudo_magics) {
        if (magic == pseudo) {
            return true;
        }
    }
    return false;
}

}  // namespace

Expected<FileStatus> status_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return os_error(errno, path);
    }
    return to_file_status(st);
}

// lstat does not follow a link in the last component, so a link is reported as itself and a
// dangling one still succeeds; links in the parent folders are followed.
Expected<FileStatus> link_status_of(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return os_error(errno, path);
    }
    return to_file_status(st);
}

// Resolves links, "." and "..", and fails unless the whole path exists. With a null second
// argument realpath allocates a result of the needed length, which is copied and then freed here.
Expected<std::string> real_path(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return os_error(errno, path);
    }
    std::string result(resolved);
    std::free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath allocates with malloc
    return result;
}

// Must stay the same arithmetic as modified_seconds in file_stamp.hpp, or stamps of one file would
// no longer compare equal. Near 1.7 billion seconds a double steps by about 240 ns, so times
// closer than that can coincide.
double modification_seconds(const FileStatus& status) {
    return static_cast<double>(status.modified_seconds) + static_cast<double>(status.modified_nanoseconds) / 1e9;
}

double status_change_seconds(const FileStatus& status) {
    return static_cast<double>(status.changed_seconds) + static_cast<double>(status.changed_nanoseconds) / 1e9;
}

// Device 2049 and inode 131 give "2049:131", the same text as the overload in file_stamp.hpp. The
// inode alone would not do, as it is unique only within one device.
std::string file_id_text(const FileStatus& status) {
    return std::to_string(status.device) + ":" + std::to_string(status.inode);
}

// A path that statfs cannot examine counts as not pseudo, so false also covers a failure.
bool on_pseudo_file_system(const std::string& path) {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) {
        return false;
    }
    return is_pseudo_file_system_magic(static_cast<unsigned long>(fs.f_type));
}

// Slots from m_used on were never filled. A filled slot can hold a negative fd from a failed open,
// which must not be closed.
FolderHandleCache::~FolderHandleCache() {
    for (std::size_t i = 0; i < m_used; ++i) {
        if (m_entries[i].fd >= 0) {
            ::close(m_entries[i].fd);
        }
    }
}

// The cache keeps ownership of the returned handle: the caller must not close it or keep it past
// the next call, which may evict it. A failed open is stored too, so asking again for that folder
// gives the negative value without a retry while the entry stays.
int FolderHandleCache::handle_for(std::string_view folder) {
    ++m_uses;
    // Consecutive files mostly share a folder, so the entry used last is tried before the search.
    if (m_used > 0 && m_entries[m_last].folder == folder) {
        m_entries[m_last].last_use = m_uses;
        return m_entries[m_last].fd;
    }
    std::size_t slot = m_used;
    for (std::size_t i = 0; i < m_used; ++i) {
        if (m_entries[i].folder == folder) {
            m_last = i;
            m_entries[i].last_use = m_uses;
            return m_entries[i].fd;
        }
        // slot == m_used means no candidate yet. With last uses 7, 3 and 9 the slot ends at index
        // 1.
        if (slot == m_used || m_entries[i].last_use < m_entries[slot].last_use) {
            slot = i;  // the least recently used, should every entry be taken
        }
    }
    // A free slot is preferred to the candidate found above; only a full cache evicts, and closes
    // the old handle before its slot is overwritten.
    if (m_used < capacity) {
        slot = m_used++;
    } else if (m_entries[slot].fd >= 0) {
        ::close(m_entries[slot].fd);
    }
    Entry& entry = m_entries[slot];
    entry.folder.assign(folder);
    // O_PATH: a folder that can be searched but not listed still serves.
    entry.fd = ::open(entry.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    entry.last_use = m_uses;
    m_last = slot;
    return entry.fd;
}

// "/usr/lib/x" becomes the folder "/usr/lib" and the name "x". A path without a slash, or with its
// only slash in front, has no folder part to cache and goes to link_status_of. Both routes leave a
// final link unfollowed.
Expected<FileStatus> SiblingStatus::status_of(std::string_view path) {
    const auto slash = path.rfind('/');
    struct stat st {};
    if (slash == std::string_view::npos || slash == 0) {
        return link_status_of(std::string(path));
    }
    const int folder_fd = m_folders.handle_for(path.substr(0, slash));
    const std::string name(path.substr(slash + 1));
    // Without a folder handle the whole path is looked up instead, so errno then describes the
    // path itself.
    const int rc = folder_fd >= 0 ? ::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW)
                                  : ::lstat(std::string(path).c_str(), &st);
    if (rc != 0) {
        return os_error(errno, std::string(path));
    }
    return to_file_status(st);
}

}  // namespace tws::os
