#include "os/file_operations.hpp"

#include "base/descriptor.hpp"
#include "core/path_text.hpp"
#include "os/linux/rename.hpp"
#include "os/linux/status_conversion.hpp"
#include "os/partial_copy_name.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>  // FICLONE
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace tws::os {

namespace {

void close_if_open(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The answer of an operation from its errno (0 for success).
Status result(int errno_value) {
    if (errno_value == 0) return Ok{};
    return os_error(errno_value);
}

// The error of the system call that just failed, from errno.
Error errno_error() { return os_error(errno); }

Status copy_bytes(int from, int to) {
    bool use_copy_file_range = true;
    char buffer[1 << 16];
    for (;;) {
        if (use_copy_file_range) {
            const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
            if (copied > 0) continue;
            if (copied == 0) return Ok{};
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno_error();
            use_copy_file_range = false;
        }
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0) return Ok{};
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno_error();
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(to, buffer + written, static_cast<std::size_t>(got - written));
            if (put < 0) {
                if (errno == EINTR) continue;
                return errno_error();
            }
            written += put;
        }
    }
}

// Gives the destination its metadata and makes it durable.
Status finish_copy(int to, const struct stat& source) {
    if (::fchmod(to, source.st_mode & 07777) != 0) return errno_error();
    const timespec times[2] = {source.st_atim, source.st_mtim};
    if (::futimens(to, times) != 0) return errno_error();
    if (::fsync(to) != 0) return errno_error();
    return Ok{};
}

void sync_folder(int folder_fd) {
    const Descriptor folder(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) ::fsync(folder.get());
}

// A file for the copy in the target folder: unnamed where the file system
// allows it, else under a fresh hidden name.
Expected<int> create_copy_target(int folder_fd, std::string& temp_name) {
    const int unnamed = ::openat(folder_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) return unnamed;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno_error();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = random_partial_copy_name();
        const int fd = ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            temp_name = std::move(name);
            return fd;
        }
        if (errno != EEXIST) return errno_error();
    }
    return os_error(EEXIST);
}

constexpr int max_temporary_name_attempts = 100;

// Makes something under a fresh hidden name in the folder; make fails as
// name_taken when the name was taken (another is tried).
template <typename Make>
Status make_under_temporary_name(std::string& temp_name, const Make& make) {
    for (int attempt = 0; attempt < max_temporary_name_attempts; ++attempt) {
        std::string name = random_partial_copy_name();
        Status made = make(name);
        if (made) temp_name = std::move(name);
        if (made || !made.error().is(ErrorCondition::name_taken)) return made;
    }
    return os_error(EEXIST);
}

// Opens a regular file for reading without following a link, and checks
// that it is the file expected.
Status open_expected(int folder_fd, const std::string& name, const FileStatus& expected, Descriptor& file,
                     struct stat& info) {
    // O_NONBLOCK so that a FIFO does not hang the open; it is refused below.
    file = Descriptor(::openat(folder_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) return errno_error();
    if (::fstat(file.get(), &info) != 0) return errno_error();
    if (S_ISDIR(info.st_mode)) return os_error(EISDIR);
    if (!S_ISREG(info.st_mode)) return os_error(EINVAL);
    if (info.st_dev != expected.device || info.st_ino != expected.inode) return os_error(ESTALE);
    return Ok{};
}

// The extended attributes of from (its access list among them) given to to.
Status copy_extended_attributes(int from, int to) {
    const ssize_t listed = ::flistxattr(from, nullptr, 0);
    if (listed < 0) return errno == ENOTSUP ? Status(Ok{}) : Status(errno_error());
    std::vector<char> names(static_cast<std::size_t>(listed));
    const ssize_t length = ::flistxattr(from, names.data(), names.size());
    if (length < 0) return errno_error();
    std::vector<char> value;
    for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
        const char* name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0) return errno_error();
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        if (got < 0) return errno_error();
        if (::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0) return errno_error();
    }
    return Ok{};
}

// Gives the clone the owner, attributes, mode and times of the file whose
// place it takes, in that order (a change of owner clears the set-user-ID
// bits, and an access list sets the group bits), and makes it durable.
Status give_likeness(int clone, int model, const struct stat& like) {
    if (::fchown(clone, like.st_uid, like.st_gid) != 0) return errno_error();
    if (Status copied = copy_extended_attributes(model, clone); !copied) return copied;
    return finish_copy(clone, like);
}

}  // namespace

// PendingCopy

void PendingCopy::discard() {
    if (!m_temp_name.empty() && m_folder_fd >= 0) ::unlinkat(m_folder_fd, m_temp_name.c_str(), 0);
    m_temp_name.clear();
    close_if_open(m_file_fd);
    close_if_open(m_folder_fd);
}

void PendingCopy::disown() {
    m_temp_name.clear();
    discard();
}

Status PendingCopy::publish(const std::string& name) {
    if (m_folder_fd < 0) return result(EBADF);
    if (!m_temp_name.empty()) {
        Status renamed = rename_at_no_replace(m_folder_fd, m_temp_name.c_str(), m_folder_fd, name.c_str());
        if (!renamed) return renamed;
        m_temp_name.clear();
    } else {
        // linkat gives an O_TMPFILE file its name; through /proc it needs no
        // special privilege, unlike AT_EMPTY_PATH.
        const std::string self = "/proc/self/fd/" + std::to_string(m_file_fd);
        int rc = ::linkat(AT_FDCWD, self.c_str(), m_folder_fd, name.c_str(), AT_SYMLINK_FOLLOW);
        if (rc != 0 && errno == ENOENT) {
            rc = ::linkat(m_file_fd, "", m_folder_fd, name.c_str(), AT_EMPTY_PATH);
        }
        if (rc != 0) return result(errno);
    }
    // The new name must be on disk before the caller removes the source.
    sync_folder(m_folder_fd);
    discard();
    return result(0);
}

Status PendingCopy::status(FileStatus& status) const {
    struct stat st {};
    if (m_file_fd < 0) return result(EBADF);
    if (::fstat(m_file_fd, &st) != 0) return result(errno);
    status = to_file_status(st);
    return result(0);
}

// Folder

Folder::~Folder() { close_if_open(m_fd); }

Folder::Folder(Folder&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        close_if_open(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

Folder Folder::adopt(int fd) {
    Folder folder;
    folder.m_fd = fd;
    return folder;
}

Status Folder::open(const std::string& path) {
    close_if_open(m_fd);
    m_fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return result(m_fd >= 0 ? 0 : errno);
}

Status Folder::open_or_make_subfolder(const Folder& parent, const std::string& name, unsigned mode) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return result(EINVAL);
    if (::mkdirat(parent.m_fd, name.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return result(errno);
    // O_NOFOLLOW with O_DIRECTORY: a link in its place fails instead of being entered.
    const int fd = ::openat(parent.m_fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return result(errno == ELOOP ? ENOTDIR : errno);
    close_if_open(m_fd);
    m_fd = fd;
    return result(0);
}

unsigned folder_permissions(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0700;
    return static_cast<unsigned>(st.st_mode) & 0777U;
}

Expected<std::string> Folder::open_parent_of(const std::string& path) {
    FolderAndName parts = split_path(path);
    if (parts.name.empty()) return os_error(EISDIR);
    if (const Status opened = open(parts.folder); !opened) return opened.error();
    return std::move(parts.name);
}

Status Folder::status(FileStatus& status) const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return result(errno);
    status = to_file_status(st);
    return result(0);
}

Status Folder::status_of(const std::string& name, FileStatus& status) const {
    struct stat st {};
    if (::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return result(errno);
    status = to_file_status(st);
    return result(0);
}

Status Folder::remove(const std::string& name) const {
    return result(::unlinkat(m_fd, name.c_str(), 0) == 0 ? 0 : errno);
}

Status Folder::rename_no_replace(const std::string& name, const Folder& target, const std::string& target_name) const {
    return rename_at_no_replace(m_fd, name.c_str(), target.m_fd, target_name.c_str());
}

Status Folder::copy_file(const std::string& name, const FileStatus& expected, const Folder& target, PendingCopy& copy,
                         FileStatus& copied_from) const {
    Descriptor source;
    struct stat source_info {};
    if (Status opened = open_expected(m_fd, name, expected, source, source_info); !opened) return opened;
    if (::fcntl(source.get(), F_SETFL, 0) != 0) return errno_error();

    PendingCopy pending;
    pending.m_folder_fd = ::fcntl(target.m_fd, F_DUPFD_CLOEXEC, 0);
    if (pending.m_folder_fd < 0) return errno_error();
    // Owner-only until the copy is complete; the source's mode comes last.
    const Expected<int> created = create_copy_target(pending.m_folder_fd, pending.m_temp_name);
    if (!created) return created.error();
    pending.m_file_fd = *created;

    // On a failure the pending copy goes with it.
    if (Status copied = copy_bytes(source.get(), pending.m_file_fd); !copied) return copied;
    struct stat after {};
    if (::fstat(source.get(), &after) != 0) return errno_error();
    if (Status finished = finish_copy(pending.m_file_fd, source_info); !finished) return finished;
    copied_from = to_file_status(after);
    copy = std::move(pending);
    return Ok{};
}

Status Folder::copy_link(const std::string& name, const Folder& target, const std::string& target_name) const {
    struct stat link_info {};
    if (::fstatat(m_fd, name.c_str(), &link_info, AT_SYMLINK_NOFOLLOW) != 0) return result(errno);
    if (!S_ISLNK(link_info.st_mode)) return result(EINVAL);
    std::vector<char> text(static_cast<std::size_t>(link_info.st_size) + 2);
    for (;;) {
        const ssize_t length = ::readlinkat(m_fd, name.c_str(), text.data(), text.size());
        if (length < 0) return result(errno);
        if (static_cast<std::size_t>(length) < text.size()) {
            text[static_cast<std::size_t>(length)] = '\0';
            break;
        }
        text.resize(text.size() * 2);  // the link changed meanwhile
    }
    if (::symlinkat(text.data(), target.m_fd, target_name.c_str()) != 0) return result(errno);
    const timespec times[2] = {link_info.st_atim, link_info.st_mtim};
    ::utimensat(target.m_fd, target_name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    sync_folder(target.m_fd);
    return result(0);
}

Status Folder::link_file(const std::string& name, const Folder& target, PendingCopy& link) const {
    PendingCopy pending;
    pending.m_folder_fd = ::fcntl(target.m_fd, F_DUPFD_CLOEXEC, 0);
    if (pending.m_folder_fd < 0) return result(errno);
    // Without AT_SYMLINK_FOLLOW: a link in the entry's place is linked itself.
    Status linked = make_under_temporary_name(pending.m_temp_name, [&](const std::string& temp) {
        return result(::linkat(m_fd, name.c_str(), pending.m_folder_fd, temp.c_str(), 0) == 0 ? 0 : errno);
    });
    if (!linked) return linked;
    link = std::move(pending);
    return linked;
}

Status Folder::clone_file(const std::string& name, const FileStatus& expected, const Folder& target,
                          const std::string& like, const FileStatus& like_expected, PendingCopy& clone) const {
    Descriptor source;
    struct stat source_info {};
    if (Status opened = open_expected(m_fd, name, expected, source, source_info); !opened) return opened;
    Descriptor model;
    struct stat model_info {};
    if (Status opened = open_expected(target.m_fd, like, like_expected, model, model_info); !opened) return opened;

    PendingCopy pending;
    pending.m_folder_fd = ::fcntl(target.m_fd, F_DUPFD_CLOEXEC, 0);
    if (pending.m_folder_fd < 0) return errno_error();
    // Owner-only until it has the model's owner and mode.
    Status made = make_under_temporary_name(pending.m_temp_name, [&](const std::string& temp) {
        pending.m_file_fd =
            ::openat(pending.m_folder_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return result(pending.m_file_fd >= 0 ? 0 : errno);
    });
    if (!made) return made;
    if (::ioctl(pending.m_file_fd, FICLONE, source.get()) != 0) {
        const int failure = errno;
        // A file system without clones answers one of these, by kind; the
        // pending clone goes with the failure.
        return result(failure == EOPNOTSUPP || failure == ENOTTY || failure == EINVAL ? EOPNOTSUPP : failure);
    }
    if (Status given = give_likeness(pending.m_file_fd, model.get(), model_info); !given) return given;
    close_if_open(pending.m_file_fd);
    clone = std::move(pending);
    return Ok{};
}

Status Folder::exchange(const std::string& name, const std::string& other) const {
    if (::renameat2(m_fd, name.c_str(), m_fd, other.c_str(), RENAME_EXCHANGE) == 0) {
        sync_folder(m_fd);
        return result(0);
    }
    // A file system that cannot swap two names answers EINVAL.
    return result(errno == EINVAL ? EOPNOTSUPP : errno);
}

Status Folder::replace(const std::string& name, const std::string& target_name) const {
    if (::renameat(m_fd, name.c_str(), m_fd, target_name.c_str()) != 0) return result(errno);
    sync_folder(m_fd);
    return result(0);
}

Status Folder::available_space(std::uint64_t& bytes) const {
    struct statvfs space {};
    if (::fstatvfs(m_fd, &space) != 0) return result(errno);
    bytes = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
    return result(0);
}

void Folder::remove_partial_copies() const {
    const int listing_fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing_fd < 0) return;
    DIR* listing = ::fdopendir(listing_fd);
    if (listing == nullptr) {
        ::close(listing_fd);
        return;
    }
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(listing)) {
        if (is_partial_copy_name(entry->d_name)) leftovers.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    for (const std::string& name : leftovers) {
        struct stat st {};
        if (::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid()) {
            ::unlinkat(m_fd, name.c_str(), 0);
        }
    }
}

std::string Folder::current_path() const {
    const std::string link = "/proc/self/fd/" + std::to_string(m_fd);
    std::string path(4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    // A folder removed meanwhile reads "/old/path (deleted)", no path at all.
    return path.starts_with('/') ? path : std::string();
}

std::string Folder::entry_path(const std::string& name) const {
    // The descriptor's entry in /proc is the opened folder itself, not a
    // lookup of its former path.
    return "/proc/self/fd/" + std::to_string(m_fd) + "/" + name;
}

}  // namespace tws::os
