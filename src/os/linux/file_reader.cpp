#include "os/file_reader.hpp"
#include "os/linux/status_conversion.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tws::os {

namespace {

Error failure(int error, int* error_code, const std::string& path = {}) {
    if (error_code != nullptr) {
        *error_code = error;
    }
    return os_error(error, path);
}

}  // namespace

Expected<FileReader> FileReader::open_regular(const std::string& path, int* error_code) {
    // O_NONBLOCK only guards the open itself against a FIFO swapped in; it has
    // no effect on reads of a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        return failure(errno, error_code, path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(error, error_code, path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, error_code, path);
    }
    return FileReader(fd);
}

Expected<FileStatus> FileReader::status(int* error_code) const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        return failure(errno, error_code);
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

Expected<std::size_t> FileReader::read(std::span<std::byte> buffer, int* error_code) {
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer.data(), buffer.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            return failure(errno, error_code);
        }
    }
}

}  // namespace tws::os
