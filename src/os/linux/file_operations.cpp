#include "os/file_operations.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2, RENAME_NOREPLACE
#include <string>

namespace tws::os {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }
    // Closes now and reports the close's own failure (delayed write errors).
    int close_checked() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

int copy_bytes(int from, int to) {
    bool use_copy_file_range = true;
    char buffer[1 << 16];
    for (;;) {
        if (use_copy_file_range) {
            const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
            if (copied > 0) continue;
            if (copied == 0) return 0;
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno;
            use_copy_file_range = false;
        }
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(to, buffer + written, static_cast<std::size_t>(got - written));
            if (put < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            written += put;
        }
    }
}

std::string parent_folder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Gives the destination its metadata and makes it durable.
int finish_copy(int to, const struct stat& source) {
    if (::fchmod(to, source.st_mode & 07777) != 0) return errno;
    const timespec times[2] = {source.st_atim, source.st_mtim};
    if (::futimens(to, times) != 0) return errno;
    if (::fsync(to) != 0) return errno;
    return 0;
}

}  // namespace

int remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int rename_no_replace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int copy_file_exclusive(const std::string& from, const std::string& to) {
    // O_NONBLOCK so that a FIFO does not hang the open; it is refused below.
    FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!source.valid()) return errno;
    struct stat source_info {};
    if (::fstat(source.get(), &source_info) != 0) return errno;
    if (S_ISDIR(source_info.st_mode)) return EISDIR;
    if (!S_ISREG(source_info.st_mode)) return EINVAL;
    if (::fcntl(source.get(), F_SETFL, 0) != 0) return errno;

    // Owner-only until the copy is complete; the source's mode comes last.
    FileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!target.valid()) return errno;

    int failure = copy_bytes(source.get(), target.get());
    if (failure == 0) failure = finish_copy(target.get(), source_info);
    if (const int closed = target.close_checked(); failure == 0) failure = closed;
    if (failure != 0) {
        ::unlink(to.c_str());
        return failure;
    }
    // The new name must be on disk too before the caller removes the source.
    FileDescriptor folder(::open(parent_folder(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) ::fsync(folder.get());
    return 0;
}

}  // namespace tws::os
