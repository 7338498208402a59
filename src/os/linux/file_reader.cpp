#include "os/file_reader.hpp"
#include "os/linux/status_conversion.hpp"

#include "base/descriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tws::os {

namespace {

// O_NONBLOCK only guards the open itself against a FIFO swapped in; it has
// no effect on reads of a regular file. A link in the last component is not
// followed.
constexpr int read_flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

}  // namespace

// Takes over fd (a result of open with read_flags, or -1 with errno set).
Expected<FileReader> FileReader::adopt(int fd, std::string_view path) {
    if (fd < 0) {
        return os_error(errno, std::string(path));
    }
    return FileReader(fd);
}

// As adopt, for a regular file only.
Expected<FileReader> FileReader::adopt_regular(int fd, std::string_view path) {
    if (fd < 0) {
        return os_error(errno, std::string(path));
    }
    Descriptor file(fd);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return os_error(errno, std::string(path));
    if (!S_ISREG(st.st_mode)) return os_error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::string(path));
    return FileReader(file.release());
}

Expected<FileReader> FileReader::open_regular(const std::string& path) {
    return adopt_regular(::open(path.c_str(), read_flags), path);
}

Expected<FileReader> SiblingReaderOpener::open_regular(std::string_view path) {
    return FileReader::adopt_regular(open_sibling(path), path);
}

Expected<FileReader> SiblingReaderOpener::open_checked_after(std::string_view path) {
    return FileReader::adopt(open_sibling(path), path);
}

// The descriptor of the file at path opened with read_flags, relative to its
// folder's handle where there is one; -1 with errno set on a failure.
int SiblingReaderOpener::open_sibling(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash != std::string_view::npos && slash != 0) {
        const int folder_fd = m_folders.handle_for(path.substr(0, slash));
        if (folder_fd >= 0) {
            m_name.assign(path.substr(slash + 1));
            return ::openat(folder_fd, m_name.c_str(), read_flags);
        }
    }
    // Without a folder handle, by the whole path: with the error of the path itself.
    m_name.assign(path);
    return ::open(m_name.c_str(), read_flags);
}

Expected<FileStatus> FileReader::status() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        return os_error(errno);
    }
    return to_file_status(st);
}

void FileReader::expect_sequential_reads() { ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL); }

FileReader::FileReader(FileReader&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileReader::~FileReader() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

Expected<std::size_t> FileReader::read(std::span<std::byte> buffer) {
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer.data(), buffer.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            return os_error(errno);
        }
    }
}

}  // namespace tws::os
