#include "os/trash.hpp"

#include "base/descriptor.hpp"
#include "core/path_text.hpp"
#include "os/linux/home_trash.hpp"
#include "os/linux/rename.hpp"
#include "os/linux/trash_records.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <utility>

namespace tws::os {

namespace {

constexpr unsigned max_name_attempts = 10000;

// A trash folder, opened: its files/ and info/ folders, and how the original
// path is written into the restore records.
struct TrashFolder {
    Descriptor files;
    Descriptor info;
    std::string top;  // volume trash: the original path is written relative to this folder
};

// Opens (creating, owner-only) a folder below parent; refuses a link.
Expected<Descriptor> open_private_folder(int parent_fd, const std::string& name, const std::string& shown) {
    if (::mkdirat(parent_fd, name.c_str(), 0700) != 0 && errno != EEXIST) return os_error(errno, shown);
    Descriptor folder(::openat(parent_fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) return os_error(errno, shown);
    return folder;
}

Expected<TrashFolder> open_trash_parts(int trash_fd, const std::string& trash_path) {
    auto files = open_private_folder(trash_fd, "files", trash_path + "/files");
    if (!files) return files.error();
    auto info = open_private_folder(trash_fd, "info", trash_path + "/info");
    if (!info) return info.error();
    return TrashFolder{std::move(*files), std::move(*info), {}};
}

// Creates the folders of a path that are missing, owner-only.
bool make_folders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// Where a folder lies: its file system (device), its inode and, where the
// system tells it, the mount it was reached through.
struct Place {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<std::uint64_t> mount;
};

Expected<Place> place_of(int fd) {
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_MNT_ID, &info) != 0) {
        return os_error(errno);
    }
    Place place{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino, std::nullopt};
    if ((info.stx_mask & STATX_MNT_ID) != 0) place.mount = info.stx_mnt_id;
    return place;
}

// A rename works only within one mount: a bind mount of a folder is another
// mount of the same file system, so the device alone does not tell. Without
// mount ids (kernels before 5.8) the device is all there is.
bool on_one_mount(const Place& a, const Place& b) {
    return a.device == b.device && (!a.mount || !b.mount || *a.mount == *b.mount);
}

// The top of the mount the folder was reached through: its highest folder
// still on that mount, found by going up through the opened folders, not by
// looking their names up again.
Expected<Folder> mount_top(int folder_fd) {
    Descriptor top(::openat(folder_fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!top.valid()) return os_error(errno);
    Expected<Place> place = place_of(top.get());
    if (!place) return place.error();
    // No path has more levels than PATH_MAX allows names.
    for (int level = 0; level < PATH_MAX / 2; ++level) {
        Descriptor above(::openat(top.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!above.valid()) return os_error(errno);
        const Expected<Place> above_place = place_of(above.get());
        if (!above_place) return above_place.error();
        const bool is_root = above_place->device == place->device && above_place->inode == place->inode;
        if (is_root || !on_one_mount(*above_place, *place)) break;
        top = std::move(above);
        place = above_place;
    }
    return Folder::adopt(top.release());
}

// $top/.Trash/$uid when $top/.Trash is a real sticky folder, else
// $top/.Trash-$uid; each must be a folder of ours, not a link.
Expected<TrashFolder> open_volume_trash(const Folder& top_folder, const std::string& top, const std::string& shown) {
    const uid_t uid = ::geteuid();
    const std::string uid_text = std::to_string(uid);
    auto owned_folder = [&](int parent, const std::string& name) -> Expected<Descriptor> {
        auto folder = open_private_folder(parent, name, join_path(top, name));
        if (!folder) return folder;
        struct stat st {};
        if (::fstat(folder->get(), &st) != 0) return os_error(errno, join_path(top, name));
        if (st.st_uid != uid) return os_error(EPERM, join_path(top, name));
        return folder;
    };
    struct stat shared {};
    if (::fstatat(top_folder.fd(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) != 0) {
        Descriptor shared_fd(::openat(top_folder.fd(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (shared_fd.valid()) {
            if (auto mine = owned_folder(shared_fd.get(), uid_text)) {
                if (auto parts = open_trash_parts(mine->get(), top + "/.Trash/" + uid_text)) {
                    parts->top = top;
                    return parts;
                }
            }
        }
    }
    auto own = owned_folder(top_folder.fd(), ".Trash-" + uid_text);
    if (!own) return Error{"no trash folder can take the file on its volume (" + own.error().message + "): " + shown};
    auto parts = open_trash_parts(own->get(), top + "/.Trash-" + uid_text);
    if (!parts) return parts.error();
    parts->top = top;
    return parts;
}

// The trash that takes an entry of the folder (at folder_path): the home
// trash when the folder is on its mount, else the trash at the top of the
// folder's own mount. A rename cannot leave a mount, so a folder on the home
// trash's file system but reached through another mount of it (a bind
// mount) goes to the trash of that mount.
Expected<TrashFolder> trash_for(const Folder& folder, const std::string& folder_path, const std::string& shown) {
    const Expected<Place> place = place_of(folder.fd());
    if (!place) return error_at(place.error(), shown);
    const auto home_trash = home_trash_path();
    if (home_trash && make_folders(*home_trash)) {
        Descriptor trash_fd(::open(home_trash->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!trash_fd.valid()) return os_error(errno, *home_trash);
        const Expected<Place> home_place = place_of(trash_fd.get());
        if (!home_place) return error_at(home_place.error(), *home_trash);
        if (on_one_mount(*home_place, *place)) return open_trash_parts(trash_fd.get(), *home_trash);
    }
    auto top_folder = mount_top(folder.fd());
    if (!top_folder) return error_at(top_folder.error(), shown);
    const std::string top = top_folder->current_path();
    // The record names the file relative to this top: it must hold the
    // folder (it does unless a folder between them was renamed meanwhile).
    if (top.empty() || !(top == "/" || folder_path == top || folder_path.starts_with(top + "/"))) {
        return os_error(ENOENT, shown);
    }
    return open_volume_trash(*top_folder, top, shown);
}

std::string deletion_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return std::string(text, length);
}

// The longest name an entry of the trash can have: its record is named
// after it with ".trashinfo" appended, within the system's limit of a name.
constexpr std::size_t longest_trash_name = NAME_MAX - std::string_view(".trashinfo").size();
// The longest UTF-8 character.
constexpr std::size_t longest_character = 4;

// The length of the longest start of text of at most limit bytes that does
// not split a UTF-8 character. Text that is not UTF-8 is cut at the limit.
std::size_t utf8_prefix_length(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    for (std::size_t cut = limit; cut + longest_character > limit && cut > 0; --cut) {
        if ((static_cast<unsigned char>(text[cut]) & 0xC0U) != 0x80U) return cut;
    }
    return limit;
}

// The name at the given attempt: "a.txt", then "a.2.txt", "a.3.txt", ...,
// each short enough for its record's name. A name too long loses the end of
// its stem, never part of a character, and keeps its extension unless that
// leaves no room for a character of the stem; the record keeps the whole
// original path.
std::string trash_name(const std::string& name, unsigned attempt) {
    std::string number;
    if (attempt > 1) number.append(".").append(std::to_string(attempt));
    const Extension extension = file_extension(name);
    std::size_t stem_length = extension.present ? name.size() - extension.text.size() - 1 : name.size();
    if (name.size() - stem_length + number.size() + longest_character > longest_trash_name) {
        stem_length = name.size();
    }
    const std::size_t room = longest_trash_name - (name.size() - stem_length) - number.size();
    std::string numbered = name.substr(0, utf8_prefix_length(std::string_view(name).substr(0, stem_length), room));
    numbered.append(number);
    numbered.append(name, stem_length);
    return numbered;
}

}  // namespace

std::string trash_path_text(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~' ||
                           byte == '/';
        if (plain) {
            text += c;
        } else {
            text += '%';
            text += hex[byte >> 4];
            text += hex[byte & 0x0F];
        }
    }
    return text;
}

Status TrashedEntry::put_back(const Folder& folder, const std::string& name) {
    if (!located()) return Error{"the trash does not say where the file went"};
    if (Status renamed = rename_at_no_replace(m_files.fd(), m_name.c_str(), folder.fd(), name.c_str()); !renamed) {
        return renamed;
    }
    // The file is back: its record would now name nothing.
    ::unlinkat(m_info.fd(), (m_name + ".trashinfo").c_str(), 0);
    m_name.clear();
    return Ok{};
}

Expected<TrashedEntry> move_to_trash(const Folder& folder, const std::string& name, const std::string& path) {
    const std::string shown = path_text(path);
    if (name.empty()) return os_error(EISDIR, shown);
    FileStatus entry;
    if (const Status looked = folder.status_of(name, entry); !looked) return error_at(looked.error(), shown);
    const std::string folder_path = folder.current_path();
    if (folder_path.empty()) return os_error(ENOENT, shown);
    const std::string original = join_path(folder_path, name);

    Expected<TrashFolder> trash = trash_for(folder, folder_path, shown);
    if (!trash) return trash.error();
    remove_stale_records_once(trash->info.get(), trash->files.get());

    // The restore record names the original place: absolute in the home
    // trash, relative to the top of the volume in a volume trash.
    std::string recorded = original;
    if (!trash->top.empty()) {
        recorded = trash->top == "/" ? original.substr(1) : original.substr(trash->top.size() + 1);
    }
    const std::string record = "[Trash Info]\nPath=" + trash_path_text(recorded) + "\nDeletionDate=" + deletion_date() +
                               "\n" + record_writer_line();

    for (unsigned attempt = 1; attempt <= max_name_attempts; ++attempt) {
        const std::string trashed = trash_name(name, attempt);
        const std::string info_name = trashed + ".trashinfo";
        // The record first, claimed exclusively: a file in the trash without
        // its record could not be restored.
        Descriptor info;  // held until the file is in: its lock says the record is in use
        if (const Status claimed = claim_record(trash->info.get(), info_name, record, info); !claimed) {
            if (claimed.error().is(ErrorCondition::name_taken)) continue;
            return error_at(claimed.error(), shown);
        }
        const Status renamed = rename_at_no_replace(folder.fd(), name.c_str(), trash->files.get(), trashed.c_str());
        if (renamed) {
            TrashedEntry in_trash;
            in_trash.m_files = Folder::adopt(trash->files.release());
            in_trash.m_info = Folder::adopt(trash->info.release());
            in_trash.m_name = trashed;
            return in_trash;
        }
        ::unlinkat(trash->info.get(), info_name.c_str(), 0);
        if (!renamed.error().is(ErrorCondition::name_taken)) return error_at(renamed.error(), shown);
    }
    return os_error(EEXIST, shown);
}

}  // namespace tws::os
