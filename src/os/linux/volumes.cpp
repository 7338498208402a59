/*
 * Turns the kernel's mount table into the list of disk volumes a person can pick from. disk_mounts
 * works on text alone: it parses mountinfo lines, drops hidden mounts and filters out what is no
 * local disk. local_volumes feeds it /proc/self/mountinfo, then asks the file system for the size
 * and looks up label and removable flag by device number, in udev's database and in sysfs. Nothing
 * is kept between calls, so a later call sees mounts made since.
 */
#include "os/volumes.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

namespace tws::os {

namespace {

// mountinfo escapes space, tab, newline and backslash as \ooo.
std::string unescape_octal(std::string_view text) {
    // "\040" becomes 0*64 + 4*8 + 0 = 32, a space. A backslash without three octal digits after it
    // is copied as it stands.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() &&
            std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        text.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            out.push_back(static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
            // With the loop's own step this passes all four characters, so a decoded backslash is
            // never read as the start of another escape.
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The fields are views into the caller's line, which must outlive them unchanged. Runs of spaces
// give no empty fields.
std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const auto start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        const auto end = line.find(' ');
        fields.push_back(line.substr(0, end));
        line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    return fields;
}

// File systems that never hold the user's files on a local disk: system
// images, optical media and memory-backed ones (whatever device they sit on).
bool is_excluded_type(std::string_view fs_type) {
    constexpr std::array excluded = {"squashfs", "erofs", "cramfs", "iso9660", "udf", "tmpfs", "ramfs", "devtmpfs"};
    return std::find(excluded.begin(), excluded.end(), fs_type) != excluded.end() ||
           (fs_type.starts_with("fuse.") || fs_type == "fuse");  // fuseblk is a real disk; other FUSE ones are not
}

// RAM disks, compressed RAM and optical drives.
bool is_excluded_device(std::string_view source) {
    // Compared as prefixes, so "/dev/sr" covers /dev/sr0 and /dev/sr1. Network block devices
    // (/dev/nbd) are left out as well.
    constexpr std::array prefixes = {"/dev/ram", "/dev/zram", "/dev/sr", "/dev/scd", "/dev/nbd"};
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return source.starts_with(p); });
}

// Reads to the end of the stream without asking for a size, as files in /proc report 0. A file
// that cannot be opened gives an empty string.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string trim_line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// udev's \xNN escapes in ID_FS_LABEL_ENC.
std::string unescape_hex(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            // Both characters are checked as hex digits before std::stoi, which would throw on
            // others. "My\x20Disk" becomes "My Disk".
            const std::string hex(text.substr(i + 2, 2));
            if (std::isxdigit(static_cast<unsigned char>(hex[0])) &&
                std::isxdigit(static_cast<unsigned char>(hex[1]))) {
                out.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string device_label(dev_t device) {
    std::ifstream in("/run/udev/data/b" + std::to_string(major(device)) + ":" + std::to_string(minor(device)));
    std::string plain;
    // The encoded label wins wherever it stands in the file; the plain one is returned only when
    // the loop ends without it. No udev entry means an empty label.
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("E:ID_FS_LABEL_ENC=")) return unescape_hex(line.substr(18));
        if (line.starts_with("E:ID_FS_LABEL=")) plain = line.substr(14);
    }
    return plain;
}

// A partition takes the removable flag of its disk.
bool device_is_removable(dev_t device) {
    const std::string block = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    struct stat info {};
    // The sysfs entry is a link into the device tree, so "/.." leads from a partition's folder to
    // that of its disk. A flag that cannot be read counts as not removable.
    const bool partition = ::stat((block + "/partition").c_str(), &info) == 0;
    return trim_line(read_text(block + (partition ? "/../removable" : "/removable"))) == "1";
}

}  // namespace

std::vector<DiskMount> disk_mounts(std::string_view mountinfo_text) {
    std::vector<DiskMount> mounts;
    std::istringstream lines{std::string(mountinfo_text)};
    for (std::string line; std::getline(lines, line);) {
        const auto fields = split_fields(line);
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const auto separator = std::find(fields.begin(), fields.end(), "-");
        // Six fields must come before the "-", and type and source after it, so the indexing below
        // stays in range. In "36 35 8:1 / /mnt rw - ext4 /dev/sda1 rw" the separator is field 6.
        if (fields.size() < 7 || separator == fields.end() || fields.end() - separator < 3 ||
            separator - fields.begin() < 6) {
            continue;
        }
        // The strings are copies, as the next getline overwrites the line the fields point into.
        // Source goes before type here, the reverse of their order in the line.
        DiskMount mount{unescape_octal(fields[4]), unescape_octal(separator[2]), unescape_octal(separator[1])};
        // A later mount over the same point hides the earlier one.
        std::erase_if(mounts, [&](const DiskMount& m) { return m.mount_point == mount.mount_point; });
        // Filtered only after the erase above: a tmpfs mounted over a disk's mount point must
        // still remove that disk, though it is not listed itself.
        if (!mount.source.starts_with("/dev/") || is_excluded_type(mount.fs_type) || is_excluded_device(mount.source)) {
            continue;
        }
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

// One volume for each mount point, so a device mounted in two places appears twice.
std::vector<Volume> local_volumes() {
    std::vector<Volume> volumes;
    for (const DiskMount& mount : disk_mounts(read_text("/proc/self/mountinfo"))) {
        struct stat point {};
        struct statvfs space {};
        // A single file can be a mount point too (a bind mount); it is skipped, as is a mount that
        // is gone or out of reach.
        if (::stat(mount.mount_point.c_str(), &point) != 0 || !S_ISDIR(point.st_mode) ||
            ::statvfs(mount.mount_point.c_str(), &space) != 0) {
            continue;
        }
        // f_blocks counts units of f_frsize, not f_bsize. Widened before multiplying: 2,000,000
        // blocks of 4096 bytes are 8,192,000,000 bytes, more than 32 bits hold.
        const std::uint64_t total = static_cast<std::uint64_t>(space.f_blocks) * space.f_frsize;
        if (total == 0) continue;
        Volume volume{mount.mount_point, {}, false, total};
        // The device node gives the numbers of the disk itself (a btrfs mount
        // reports an anonymous device in mountinfo).
        struct stat device {};
        // stat follows links such as those in /dev/mapper to the node. st_rdev is the device the
        // node stands for; st_dev would be the file system holding the node.
        if (::stat(mount.source.c_str(), &device) == 0 && S_ISBLK(device.st_mode)) {
            volume.label = device_label(device.st_rdev);
            volume.is_removable = device_is_removable(device.st_rdev);
        }
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

}  // namespace tws::os
