#pragma once
// Sequential reading of a regular file from its start.

#include "base/error.hpp"
#include "os/file_status.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tws::os {

class FileReader {
public:
    // Opens for reading. Anything but a regular file (checked on the open
    // handle, so a swap after sizing is caught) fails, as a FIFO or a device
    // could block or never end; so does a link in the last component, which
    // is not followed (is_link). A failure carries the system's code and the path.
    static Expected<FileReader> open_regular(const std::string& path);

    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    // A hint for reading a large file to its end: a larger read-ahead.
    void expect_sequential_reads();

    // Bytes read into buffer, 0 at the end of the file. Interrupted reads are
    // retried.
    Expected<std::size_t> read(std::span<std::byte> buffer);

    // The open file's metadata as it is now: what was read belongs to this
    // identity, size and modification time.
    Expected<FileStatus> status() const;

private:
    friend class SiblingReaderOpener;
    explicit FileReader(int fd) : m_fd(fd) {}
    static Expected<FileReader> adopt_regular(int fd, std::string_view path);
    static Expected<FileReader> adopt(int fd, std::string_view path);
    int m_fd = -1;
};

// Opens many files one after another, as FileReader::open_regular does.
// Files that share a folder are opened relative to a handle on that folder,
// which spares the kernel the lookup of every folder of the path for each
// file: opening the files of one folder in a row is much cheaper.
class SiblingReaderOpener {
public:
    Expected<FileReader> open_regular(std::string_view path);
    // As open_regular, without the look at the open handle before reading
    // (one system call less for each file): only for a caller that compares
    // the handle's metadata with the regular file it expects once it has
    // read, and reads no more than the expected size and one byte, so that
    // nothing else swapped in is read far.
    Expected<FileReader> open_checked_after(std::string_view path);

private:
    int open_sibling(std::string_view path);

    FolderHandleCache m_folders;
    std::string m_name;
};

}  // namespace tws::os
