#include "os/volumes.hpp"

#include "os/windows/wide.hpp"

#include <vector>

namespace tws::os {

// Mount tables are Linux's; Windows names its volumes through the volume API.
std::vector<DiskMount> disk_mounts(std::string_view /*mountinfo_text*/) { return {}; }

namespace {

// The zero-separated, doubly terminated lists of the volume API.
std::vector<std::wstring> split_list(const std::vector<wchar_t>& list) {
    std::vector<std::wstring> items;
    for (const wchar_t* item = list.data(); item < list.data() + list.size() && *item != L'\0';
         item += wcslen(item) + 1) {
        items.emplace_back(item);
    }
    return items;
}

std::vector<std::wstring> mount_points_of(const std::wstring& volume_name) {
    std::vector<wchar_t> names(MAX_PATH + 1, L'\0');
    DWORD needed = 0;
    while (!::GetVolumePathNamesForVolumeNameW(volume_name.c_str(), names.data(), static_cast<DWORD>(names.size()),
                                               &needed)) {
        if (::GetLastError() != ERROR_MORE_DATA || needed <= names.size()) return {};
        names.assign(needed, L'\0');
    }
    return split_list(names);
}

// A fixed or removable volume with readable information and a size, as
// mounted at mount_point.
void add_volume(std::vector<Volume>& volumes, const std::wstring& mount_point) {
    const UINT type = ::GetDriveTypeW(mount_point.c_str());
    if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE) return;
    wchar_t label[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationW(mount_point.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0)) {
        return;
    }
    ULARGE_INTEGER total{};
    if (!::GetDiskFreeSpaceExW(mount_point.c_str(), nullptr, &total, nullptr) || total.QuadPart == 0) return;
    volumes.push_back(
        Volume{windows::narrow(mount_point), windows::narrow(label), type == DRIVE_REMOVABLE, total.QuadPart});
}

}  // namespace

std::vector<Volume> local_volumes() {
    std::vector<Volume> volumes;
    wchar_t volume_name[MAX_PATH + 1] = {};
    HANDLE search = ::FindFirstVolumeW(volume_name, MAX_PATH + 1);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            for (const std::wstring& mount_point : mount_points_of(volume_name)) add_volume(volumes, mount_point);
        } while (::FindNextVolumeW(search, volume_name, MAX_PATH + 1));
        ::FindVolumeClose(search);
    }
    if (!volumes.empty()) return volumes;
    // Where volumes cannot be enumerated (no volume manager), the drive letters.
    std::vector<wchar_t> drives(::GetLogicalDriveStringsW(0, nullptr) + 1, L'\0');
    if (::GetLogicalDriveStringsW(static_cast<DWORD>(drives.size()), drives.data()) == 0) return volumes;
    for (const std::wstring& root : split_list(drives)) add_volume(volumes, root);
    return volumes;
}

}  // namespace tws::os
