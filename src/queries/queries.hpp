#pragma once
// The system queries: size and kind of a path, the drives and the home folder
// to offer as scan sources, a file's icon as pixels, opening a web address.
// None of them changes anything on disk.

#include "base/error.hpp"
#include "core/event_sink.hpp"
#include "os/volumes.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tws {

struct PathInfo {
    bool is_dir = false;
    std::uint64_t size = 0;  // a file's length; for a folder the sum of the files below it
};

struct DriveInfo {
    std::string id;  // "home_dir" or "drive_<index>"
    std::string name;
    std::string mount_point;
    bool is_removable = false;
    std::uint64_t total_space = 0;
};

struct IconImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> png;  // the picture as an RGBA PNG file
};

void to_json(Json& json, const PathInfo& info);
void to_json(Json& json, const DriveInfo& drive);
void to_json(Json& json, const IconImage& image);

// nullopt when the path (links followed) cannot be queried. A folder's size
// counts regular files only, not links nor anything below them. A folder's
// walk can be long (a whole disk): it ends as soon as `cancelled` is set, and
// the answer is then the error "path info cancelled".
Expected<std::optional<PathInfo>> get_path_info(const std::string& path, const std::atomic<bool>& cancelled);

// The home folder first (when known), then the local disks.
std::vector<DriveInfo> get_system_drives();
std::vector<DriveInfo> drive_list(const std::optional<std::string>& home, const std::vector<os::Volume>& volumes);

// The label, or "Drive (" + mount point + ")" when it is empty or only white space.
std::string drive_name(const std::string& label, const std::string& mount_point);

// Fails with "Could not determine home directory".
Expected<std::string> get_home_dir();

inline constexpr int system_icon_size = 64;
// nullopt when the path does not exist or has no icon.
std::optional<IconImage> get_system_icon(const std::string& path);

// Opens http, https and mailto addresses with the desktop's default handler,
// without waiting; any other scheme is refused, so a page cannot start
// programs through it.
Status open_url(const std::string& url);

// The refusals of open_url without opening anything.
Status check_url_to_open(const std::string& url);

}  // namespace tws
