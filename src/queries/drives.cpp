/*
 * Joins the home folder and the local volumes into one list of drives and turns its entries into
 * JSON. get_system_drives asks the system for both and passes them to drive_list, which works from
 * its arguments alone.
 */
#include "core/path_text.hpp"
#include "os/home.hpp"
#include "queries/queries.hpp"

#include <algorithm>
#include <cctype>

namespace tws {

void to_json(Json& json, const DriveInfo& drive) {
    json = Json::object();
    json["id"] = drive.id;
    json["name"] = drive.name;
    json["mount_point"] = drive.mount_point;
    json["is_removable"] = drive.is_removable;
    json["total_space"] = drive.total_space;
}

std::string drive_name(const std::string& label, const std::string& mount_point) {
    // An empty label counts as blank too, since all_of holds for an empty range. The cast keeps
    // bytes above 127 from reaching isspace as negative values.
    const bool blank =
        std::all_of(label.begin(), label.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    return blank ? "Drive (" + mount_point + ")" : label;
}

std::vector<DriveInfo> drive_list(const std::optional<std::string>& home, const std::vector<os::Volume>& volumes) {
    std::vector<DriveInfo> drives;
    if (home) {
        drives.push_back(DriveInfo{"home_dir", "User Base Directory", path_text(*home), false, 0});
    }
    for (std::size_t index = 0; index < volumes.size(); ++index) {
        const os::Volume& volume = volumes[index];
        const std::string mount_point = path_text(volume.mount_point);
        // The id is the volume's position in this list, not counting the home entry, so it can
        // change when volumes come or go.
        drives.push_back(DriveInfo{"drive_" + std::to_string(index), drive_name(path_text(volume.label), mount_point),
                                   mount_point, volume.is_removable, volume.total_space});
    }
    return drives;
}

std::vector<DriveInfo> get_system_drives() { return drive_list(os::home_dir(), os::local_volumes()); }

Expected<std::string> get_home_dir() {
    if (auto home = os::home_dir()) {
        return path_text(*home);
    }
    return Error{"Could not determine home directory"};
}

}  // namespace tws
