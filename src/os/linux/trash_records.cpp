#include "os/linux/trash_records.hpp"

#include "os/linux/rename.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace tws::os {

namespace {

constexpr std::string_view record_header = "[Trash Info]\n";
constexpr std::string_view writer_key = "X-Twinsweep-Pid=";
constexpr std::string_view record_suffix = ".trashinfo";
// A record before it has its name: ".twinsweep-record-<pid>-<n>". It does
// not end in record_suffix, so readers of the trash pass over it.
constexpr std::string_view hidden_prefix = ".twinsweep-record-";
// More than any record of ours holds (a Path of PATH_MAX bytes, all of them
// percent-encoded); a longer file is not one of ours.
constexpr std::size_t longest_record = std::size_t{16} * 1024;

std::optional<pid_t> parse_pid(std::string_view digits) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc{} || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
    return pid;
}

// The writer a record names in our key line; nullopt for a record that is
// not ours.
std::optional<pid_t> record_writer(std::string_view text) {
    if (!text.starts_with(record_header)) return std::nullopt;
    for (std::size_t line = record_header.size(); line < text.size();) {
        const std::size_t end = text.find('\n', line);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view key_line = text.substr(line, end - line);
        if (key_line.starts_with(writer_key)) return parse_pid(key_line.substr(writer_key.size()));
        line = end + 1;
    }
    return std::nullopt;
}

// The writer of a hidden record, from its name.
std::optional<pid_t> hidden_record_writer(std::string_view name) {
    if (!name.starts_with(hidden_prefix)) return std::nullopt;
    const std::string_view rest = name.substr(hidden_prefix.size());
    return parse_pid(rest.substr(0, rest.find('-')));
}

std::string read_start(int fd) {
    std::string text(longest_record, '\0');
    std::size_t length = 0;
    while (length < text.size()) {
        const ssize_t got = ::pread(fd, text.data() + length, text.size() - length, static_cast<off_t>(length));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        length += static_cast<std::size_t>(got);
    }
    text.resize(length);
    return text;
}

// A process of that id exists (or a zombie not yet reaped): its record may
// be in use. Another process may have taken the id of a dead writer since,
// which only keeps its leftovers a while longer.
bool process_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

bool entry_missing(int files_fd, const std::string& name) {
    struct stat st {};
    return ::fstatat(files_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

std::vector<std::string> entry_names(int folder_fd) {
    std::vector<std::string> names;
    const int listing_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing_fd < 0) return names;
    DIR* listing = ::fdopendir(listing_fd);
    if (listing == nullptr) {
        ::close(listing_fd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) names.emplace_back(entry->d_name);
    ::closedir(listing);
    return names;
}

// Removes the info folder's entry name when it is a leftover (see
// remove_stale_records_once).
void remove_if_stale(int info_fd, int files_fd, const std::string& name) {
    const bool hidden = name.starts_with(hidden_prefix);
    std::string entry;
    if (!hidden) {
        if (!name.ends_with(record_suffix) || name.size() == record_suffix.size()) return;
        entry = name.substr(0, name.size() - record_suffix.size());
        // Most records have their file: those cost one look-up.
        if (!entry_missing(files_fd, entry)) return;
    }
    // Read and write: the lock below must be exclusive on every file system,
    // and some (NFS) only grant that to a descriptor open for writing.
    const Descriptor record(::openat(info_fd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!record.valid()) return;
    struct stat opened {};
    if (::fstat(record.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) return;
    const std::optional<pid_t> writer = hidden ? hidden_record_writer(name) : record_writer(read_start(record.get()));
    // The id alone could name a writer in another PID namespace (a container
    // sharing the home folder) that is at work right now; the lock alone
    // could be local to this machine on a network file system. Both must say
    // the writer is gone.
    if (!writer || process_runs(*writer)) return;
    if (::flock(record.get(), LOCK_EX | LOCK_NB) != 0) return;
    // While the lock is ours no writer or other run of ours removes this
    // record or names another under its name: look again, then remove it.
    struct stat named {};
    if (::fstatat(info_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino) {
        return;
    }
    if (!hidden && !entry_missing(files_fd, entry)) return;
    ::unlinkat(info_fd, name.c_str(), 0);
}

}  // namespace

std::string record_writer_line() {
    std::string line(writer_key);
    line += std::to_string(::getpid());
    line += '\n';
    return line;
}

Status claim_record(int info_fd, const std::string& info_name, std::string_view text, Descriptor& record) {
    // A name in use costs no writing; the rename below stays the claim, as
    // it never replaces.
    struct stat taken {};
    if (::fstatat(info_fd, info_name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) return os_error(EEXIST);
    static std::atomic<unsigned> next_draft{0};
    const std::string prefix = std::string(hidden_prefix) + std::to_string(::getpid()) + "-";
    std::string hidden;
    Descriptor draft;
    for (int attempt = 0; attempt < 100 && !draft.valid(); ++attempt) {
        hidden = prefix + std::to_string(next_draft.fetch_add(1));
        draft =
            Descriptor(::openat(info_fd, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!draft.valid() && errno != EEXIST) return os_error(errno);
    }
    if (!draft.valid()) return os_error(EEXIST);
    // Locked before it holds a byte: whoever finds it sees a writer at work.
    const bool written =
        ::flock(draft.get(), LOCK_EX) == 0 && write_all(draft.get(), text) && ::fsync(draft.get()) == 0;
    Status claimed =
        written ? rename_at_no_replace(info_fd, hidden.c_str(), info_fd, info_name.c_str()) : Status(os_error(errno));
    if (!claimed) {
        ::unlinkat(info_fd, hidden.c_str(), 0);
        return claimed;
    }
    record = std::move(draft);
    return claimed;
}

void remove_stale_records_once(int info_fd, int files_fd) {
    // The inode number of a folder removed since can come back with a new
    // folder: its birth time, where the file system keeps one, tells them
    // apart.
    struct statx folder {};
    if (::statx(info_fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &folder) != 0) return;
    const bool born = (folder.stx_mask & STATX_BTIME) != 0;
    using Identity = std::tuple<std::uint32_t, std::uint32_t, std::uint64_t, std::int64_t, std::uint32_t>;
    const Identity identity{folder.stx_dev_major, folder.stx_dev_minor, folder.stx_ino,
                            born ? folder.stx_btime.tv_sec : 0, born ? folder.stx_btime.tv_nsec : 0U};
    static std::mutex guard;
    static std::set<Identity> cleaned;
    {
        const std::lock_guard lock(guard);
        if (!cleaned.insert(identity).second) return;
    }
    for (const std::string& name : entry_names(info_fd)) remove_if_stale(info_fd, files_fd, name);
}

}  // namespace tws::os
