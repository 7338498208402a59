/*
 * Walks a folder tree depth first and hands each entry to a visitor before going below it. An
 * explicit stack of frames, one for each folder on the current path, replaces recursion, and one
 * path string is cut back and extended as the walk moves. Entries come from a folder's open
 * handle, or from memory once the walk has closed that handle to stay within its limit of open
 * folders. The visitor decides whether a folder is entered and can stop the walk between entries.
 */
#include "os/directory_walker.hpp"
#include "base/descriptor.hpp"
#include "os/linux/status_conversion.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace tws::os {

namespace {

struct BufferedEntry {
    std::string name;
    unsigned char type = DT_UNKNOWN;
};

// An open folder's entries, read with getdents64 straight from the handle the
// walk opened. fdopendir() would look at the handle again (its metadata and
// flags: three more system calls for every folder) to learn what the walk
// knows already.
class FolderListing {
public:
    FolderListing() = default;
    // Takes ownership of fd. The buffer is left uninitialised because getdents64 fills it before
    // anything is read from it.
    explicit FolderListing(int fd) : m_folder(fd), m_buffer(std::make_unique_for_overwrite<std::byte[]>(buffer_size)) {}

    [[nodiscard]] bool is_open() const { return m_folder.valid(); }
    [[nodiscard]] int fd() const { return m_folder.get(); }

    // The next entry, "." and ".." included; false at the end, or on an error
    // (then `error` holds it, else 0).
    bool next(std::string_view& name, unsigned char& type, int& error) {
        error = 0;
        // Equal offsets mean the buffer is used up, which also holds at the start (0 and 0). The
        // kernel returns whole records, so adding up their lengths lands exactly on m_end.
        if (m_next == m_end) {
            const ssize_t read = ::getdents64(m_folder.get(), m_buffer.get(), buffer_size);
            if (read <= 0) {
                error = read < 0 ? errno : 0;
                return false;
            }
            m_next = 0;
            m_end = static_cast<std::size_t>(read);
        }
        const std::byte* record = m_buffer.get() + m_next;
        unsigned short length = 0;
        std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
        std::memcpy(&type, record + offsetof(dirent64, d_type), sizeof type);
        // NUL-terminated within the record.
        name = std::string_view(reinterpret_cast<const char*>(record + offsetof(dirent64, d_name)));
        m_next += length;
        return true;
    }

    // Assigning an empty listing also frees the 32 KiB buffer, so a drained folder keeps just its
    // remaining names.
    void close() { *this = FolderListing(); }

private:
    static constexpr std::size_t buffer_size = std::size_t{32} * 1024;
    Descriptor m_folder;
    std::unique_ptr<std::byte[]> m_buffer;
    std::size_t m_next = 0;
    std::size_t m_end = 0;
};

// One folder on the current path. While its listing is open, buffered is empty; once drained, the
// entries still to visit come from buffered, starting at next_buffered.
struct Frame {
    FolderListing listing;
    std::vector<BufferedEntry> buffered;
    std::size_t next_buffered = 0;
    std::size_t path_length = 0;  // this folder's path is m_path[0, path_length)
    std::size_t depth = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Without search rights names can be listed but not looked at; then the
    // listing's word on a file is not enough.
    bool searchable = true;
};

class Walker {
public:
    Walker(const WalkOptions& options, WalkVisitor& visitor) : m_options(options), m_visitor(visitor) {}
    // A stopped walk leaves frames on the stack; they are popped here from the deepest up.
    ~Walker() {
        while (!m_frames.empty()) {
            pop();
        }
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    void run(const std::string& root);

private:
    bool next_entry(Frame& frame, std::string& name, unsigned char& type);
    bool enter(std::size_t depth, std::optional<FileStatus> status);
    [[nodiscard]] bool is_ancestor(const FileStatus& folder) const;
    void drain_oldest_open();
    void pop();
    void report_error(int error) { m_visitor.on_error(WalkError{m_path, error}); }

    const WalkOptions& m_options;
    WalkVisitor& m_visitor;
    std::string m_path;
    std::vector<Frame> m_frames;
    // The number of frames whose listing is open. It must change together with every opening and
    // closing, since enter compares it with the limit.
    std::size_t m_open = 0;
    std::uint64_t m_root_device = 0;
};

void Walker::run(const std::string& root) {
    m_path = root;
    struct stat st {};
    // stat follows a link, so a root that is a link to a folder is walked; lstat below just tells
    // the visitor that it was a link.
    if (::stat(root.c_str(), &st) != 0) {
        report_error(errno);
        return;
    }
    struct stat link_st {};
    const bool root_is_link = ::lstat(root.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode);
    const FileStatus root_status = to_file_status(st);
    m_visitor.on_entry(WalkEntry{m_path, 0, root_is_link, root_status, false, 0});
    if (root_status.kind != FileKind::folder) {
        report_error(ENOTDIR);
        return;
    }
    if (m_options.max_depth == 0 || (m_options.same_file_system && on_pseudo_file_system(root))) {
        return;
    }
    m_root_device = root_status.device;
    if (!enter(0, root_status)) {
        return;
    }

    std::string name;
    unsigned char type = DT_UNKNOWN;
    while (!m_frames.empty() && !m_visitor.stop_requested()) {
        // This reference dies when enter pushes a frame, as the vector may reallocate, so it must
        // not be used after that call.
        Frame& frame = m_frames.back();
        if (!next_entry(frame, name, type)) {
            pop();
            continue;
        }
        const std::size_t depth = frame.depth + 1;
        const bool listed_open = frame.listing.is_open();
        const int at_fd = listed_open ? frame.listing.fd() : AT_FDCWD;
        // Cuts off the previous entry, however deep the walk went. The separator is added only
        // when missing: "/a" gives "/a/b", while the root "/" gives "/b".
        m_path.resize(frame.path_length);
        if (m_path.empty() || m_path.back() != '/') {
            m_path += '/';
        }
        m_path += name;
        const char* at_path = listed_open ? name.c_str() : m_path.c_str();

        bool is_link = type == DT_LNK;
        if (type == DT_UNKNOWN && ::fstatat(at_fd, at_path, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            is_link = S_ISLNK(st.st_mode);
        }
        // The listing's word is enough for a regular file, which saves a system call, unless the
        // options ask for a status or the folder is not searchable.
        const bool listed_file = type == DT_REG && !m_options.stat_listed_files && frame.searchable;
        std::optional<FileStatus> status;
        int status_error = 0;
        if (!listed_file) {
            // Flags of 0 follow a link, so status describes its target, and a dangling link gets
            // an error. For a listed folder the failure is not noted here, as enter tries to open
            // it and reports its own error.
            if (::fstatat(at_fd, at_path, &st, 0) == 0) {
                status = to_file_status(st);
            } else if (type != DT_DIR) {
                status_error = errno;
            }
        }
        const WalkEntry entry{m_path, depth, is_link, status, listed_file, status_error};
        m_visitor.on_entry(entry);

        const bool is_folder = status ? status->kind == FileKind::folder : type == DT_DIR;
        if (is_folder && !is_link && depth < m_options.max_depth && m_visitor.enter_folder(entry)) {
            // The result is not needed: when the folder is refused, the stack is unchanged and the
            // loop goes on with the next sibling.
            enter(depth, status);
        }
    }
}

// Opens the folder at m_path and lists it next. The frame on top of the stack,
// if any, is its parent.
bool Walker::enter(std::size_t depth, std::optional<FileStatus> status) {
    if (status && ((m_options.same_file_system && status->device != m_root_device) || is_ancestor(*status))) {
        return false;
    }
    // Must come before the parent's handle is looked at below: with a limit of 1 the parent itself
    // is drained, and the child is then opened by its full path.
    if (m_open >= m_options.max_open_folders) {
        drain_oldest_open();
    }
    int fd = -1;
    if (m_frames.empty()) {
        fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        const Frame& parent = m_frames.back();
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        // The name starts after the parent's path and its separator: for "/a/b" under "/a" (length
        // 2) at index 3, for "/b" under "/" (length 1) at index 1.
        fd = parent.listing.is_open()
                 ? ::openat(parent.listing.fd(),
                            m_path.c_str() + parent.path_length + (m_path[parent.path_length] == '/' ? 1 : 0), flags)
                 : ::open(m_path.c_str(), flags);
    }
    if (fd < 0) {
        report_error(errno);
        return false;
    }
    // The entry could not be looked at by name, so the device and ancestor checks skipped above
    // are made on the opened handle.
    if (!status) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || (m_options.same_file_system && st.st_dev != m_root_device) ||
            is_ancestor(to_file_status(st))) {
            ::close(fd);
            return false;
        }
        status = to_file_status(st);
    }
    ++m_open;
    const bool searchable = ::faccessat(fd, ".", X_OK, AT_EACCESS) == 0;
    m_frames.push_back(
        Frame{FolderListing(fd), {}, 0, m_path.size(), depth, status->device, status->inode, searchable});
    return true;
}

// A folder that is its own ancestor (a bind mount of a parent below itself)
// would make the walk endless.
bool Walker::is_ancestor(const FileStatus& folder) const {
    return std::any_of(m_frames.begin(), m_frames.end(), [&](const Frame& frame) {
        return frame.device == folder.device && frame.inode == folder.inode;
    });
}

// Gives the frame's next entry without "." and "..", from memory or from the open listing. A read
// error is reported and then ends the folder like a normal end, so its siblings are still walked.
bool Walker::next_entry(Frame& frame, std::string& name, unsigned char& type) {
    if (!frame.listing.is_open()) {
        if (frame.next_buffered == frame.buffered.size()) {
            return false;
        }
        BufferedEntry& entry = frame.buffered[frame.next_buffered++];
        name = std::move(entry.name);
        type = entry.type;
        return true;
    }
    std::string_view entry_name;
    int error = 0;
    while (frame.listing.next(entry_name, type, error)) {
        if (entry_name != "." && entry_name != "..") {
            // Copied, because the view points into the listing's buffer, which the next read
            // overwrites.
            name.assign(entry_name);
            return true;
        }
    }
    if (error != 0) {
        m_path.resize(frame.path_length);
        report_error(error);
    }
    return false;
}

// Frees one handle by reading the rest of the open folder nearest the root into memory. That
// folder is the last of the open ones to be needed again.
void Walker::drain_oldest_open() {
    for (Frame& frame : m_frames) {
        if (!frame.listing.is_open()) {
            continue;
        }
        std::string name;
        unsigned char type = DT_UNKNOWN;
        std::vector<BufferedEntry> rest;
        // A read error makes next_entry cut m_path back to the drained folder, yet enter still
        // needs the path of the folder it is about to open.
        const std::string path = m_path;
        while (next_entry(frame, name, type)) {
            rest.push_back(BufferedEntry{name, type});
        }
        m_path = path;
        frame.listing.close();
        frame.buffered = std::move(rest);
        frame.next_buffered = 0;
        --m_open;
        return;
    }
}

void Walker::pop() {
    // A drained frame was already taken off the count, so m_open drops only for a listing that is
    // still open.
    if (m_frames.back().listing.is_open()) {
        m_frames.back().listing.close();
        --m_open;
    }
    m_frames.pop_back();
}

}  // namespace

void walk_directory(const std::string& root, const WalkOptions& options, WalkVisitor& visitor) {
    Walker walker(options, visitor);
    walker.run(root);
}

}  // namespace tws::os
