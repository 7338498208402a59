#include "os/directory_listing.hpp"
#include "base/descriptor.hpp"
#include "os/linux/status_conversion.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

namespace tws::os {

// The entries are read with getdents64 straight from the descriptor the walk
// opened. fdopendir() would look at the descriptor again (its metadata and
// flags: three more system calls for every folder) to learn what the walk
// knows already.
struct FolderListing::State {
    static constexpr std::size_t buffer_size = std::size_t{32} * 1024;

    // The buffer is left as it is: it is read only where getdents64 wrote it.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
    explicit State(int fd) : folder(fd) {}

    Descriptor folder;
    // Without search rights names can be listed but not looked at; then the
    // listing's word on a file is not enough.
    bool searchable = true;
    std::size_t next = 0;
    std::size_t end = 0;
    std::byte buffer[buffer_size];
};

namespace {

constexpr int child_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

ListedKind kind_of(unsigned char type, bool searchable) {
    switch (type) {
        case DT_UNKNOWN:
            return ListedKind::unknown;
        case DT_REG:
            return searchable ? ListedKind::regular : ListedKind::other;
        case DT_DIR:
            return ListedKind::folder;
        case DT_LNK:
            return ListedKind::link;
        default:
            return ListedKind::other;
    }
}

Expected<FileStatus> status_at(int at_fd, const char* path, bool follow, const std::string& whole_path) {
    // Not cleared first: once for every entry, and fstatat fills it before it is read.
    struct stat st;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    if (::fstatat(at_fd, path, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return os_error(errno, whole_path);
    }
    return to_file_status(st);
}

Expected<FolderListing> opened(int fd, const std::string& path) {
    if (fd < 0) {
        return os_error(errno, path);
    }
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): StatePointer owns it from here
    FolderListing::StatePointer state(new FolderListing::State(fd));
    state->searchable = ::faccessat(fd, ".", X_OK, AT_EACCESS) == 0;
    return FolderListing(std::move(state));
}

}  // namespace

// NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the one owner of State lets it go
void FolderListing::StateDeleter::operator()(State* state) const noexcept { delete state; }

Expected<FolderListing> FolderListing::open_root(const std::string& path) {
    return opened(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), path);
}

Expected<FolderListing> FolderListing::open_child(const std::string& name, const std::string& path) const {
    return opened(
        m_state ? ::openat(m_state->folder.get(), name.c_str(), child_flags) : ::open(path.c_str(), child_flags), path);
}

Expected<FileStatus> FolderListing::status() const {
    struct stat st {};
    if (::fstat(m_state->folder.get(), &st) != 0) {
        return os_error(errno);
    }
    return to_file_status(st);
}

Expected<bool> FolderListing::next(std::string_view& name, ListedKind& kind) {
    State& state = *m_state;
    for (;;) {
        if (state.next == state.end) {
            const ssize_t read = ::getdents64(state.folder.get(), state.buffer, State::buffer_size);
            if (read < 0) {
                return os_error(errno);
            }
            if (read == 0) {
                return false;
            }
            state.next = 0;
            state.end = static_cast<std::size_t>(read);
        }
        const std::byte* record = state.buffer + state.next;
        unsigned short length = 0;
        unsigned char type = DT_UNKNOWN;
        std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
        std::memcpy(&type, record + offsetof(dirent64, d_type), sizeof type);
        state.next += length;
        // NUL-terminated within the record.
        name = std::string_view(reinterpret_cast<const char*>(record + offsetof(dirent64, d_name)));
        if (name != "." && name != "..") {
            kind = kind_of(type, state.searchable);
            return true;
        }
    }
}

Expected<FileStatus> FolderListing::entry_status(const std::string& name, const std::string& path, bool follow) const {
    if (!m_state) {
        return follow ? status_of(path) : link_status_of(path);
    }
    return status_at(m_state->folder.get(), name.c_str(), follow, path);
}

Error not_a_folder(const std::string& path) { return os_error(ENOTDIR, path); }

}  // namespace tws::os
