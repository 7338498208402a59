#include "os/file_reader.hpp"

#include "os/windows/wide.hpp"

#include <algorithm>
#include <utility>

namespace tws::os {

using windows::Handle;

namespace {

Error failure(DWORD code, std::string_view path = {}) { return os_error(static_cast<int>(code), std::string(path)); }

}  // namespace

Expected<FileReader> FileReader::open_regular(const std::string& path) {
    // Others may go on reading, writing, renaming or deleting the file; a
    // change while it is read is caught by comparing its metadata afterwards.
    // A link in the last component is opened itself, and refused below.
    const std::wstring wide = windows::long_path(path);
    const auto open = [&](DWORD flags) {
        return Handle(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, flags | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    };
    Handle handle = open(FILE_FLAG_OPEN_REPARSE_POINT);
    if (!handle.valid()) return failure(::GetLastError(), path);
    // A reparse point that is no link (a cloud or deduplicated file) is read
    // through its file system filter, which gives the content.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (::GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !windows::is_link_tag(tag.ReparseTag)) {
        FileStatus before;
        FileStatus after;
        Handle content = open(0);
        if (!content.valid()) return failure(::GetLastError(), path);
        if (!windows::status_of_handle(handle.get(), before, false) ||
            !windows::status_of_handle(content.get(), after, false) || before.inode != after.inode ||
            before.device != after.device) {  // either failure is reported as the file being unfit
            return failure(ERROR_FILE_INVALID, path);
        }
        handle = std::move(content);
    }
    return adopt_regular(windows::handle_to_int(handle.release()), path);
}

Expected<FileReader> FileReader::adopt_regular(int fd, std::string_view path) {
    FileReader reader(fd);
    FileStatus status;
    if (const Status read = windows::status_of_handle(windows::int_to_handle(fd), status, true); !read) {
        return error_at(read.error(), path);
    }
    if (status.kind == FileKind::link) return failure(windows::error_stopped_on_link, path);
    if (status.kind != FileKind::regular) return failure(ERROR_ACCESS_DENIED, path);
    return reader;
}

FileReader::FileReader(FileReader&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::CloseHandle(windows::int_to_handle(m_fd));
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileReader::~FileReader() {
    if (m_fd >= 0) ::CloseHandle(windows::int_to_handle(m_fd));
}

// The file was opened for sequential scanning already.
void FileReader::expect_sequential_reads() {}

Expected<std::size_t> FileReader::read(std::span<std::byte> buffer) {
    constexpr std::size_t largest_read = std::size_t{1} << 30;
    DWORD got = 0;
    if (!::ReadFile(windows::int_to_handle(m_fd), buffer.data(),
                    static_cast<DWORD>(std::min(buffer.size(), largest_read)), &got, nullptr)) {
        return failure(::GetLastError());
    }
    return static_cast<std::size_t>(got);
}

Expected<FileStatus> FileReader::status() const {
    FileStatus status;
    if (Status read = windows::status_of_handle(windows::int_to_handle(m_fd), status, true); !read) {
        return read.error();
    }
    return status;
}

// Windows has no lookup relative to an open folder in its documented API; each
// file is opened by its path.
Expected<FileReader> SiblingReaderOpener::open_regular(std::string_view path) {
    return FileReader::open_regular(std::string(path));
}

// Here the open handle's metadata is needed to tell a link or a cloud file
// from a regular one before reading, so the look is kept.
Expected<FileReader> SiblingReaderOpener::open_checked_after(std::string_view path) { return open_regular(path); }

}  // namespace tws::os
