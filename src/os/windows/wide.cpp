/*
 * Translates paths, names, times and handle metadata between the forms Windows uses and the UTF-8
 * text and 1970-based times of the program's interfaces. Paths go towards the system through
 * long_path and come back through final_path and without_long_prefix. A FileStatus is filled from
 * a handle that is already open, such as one from open_for_metadata, and both of its times pass
 * through unix_time. No state is kept between calls.
 */
#include "os/windows/wide.hpp"

#include <shlobj.h>

#include <vector>

namespace tws::os::windows {

namespace {

constexpr std::int64_t unix_epoch_in_filetime = 116444736000000000LL;  // 1970-01-01 in 100 ns steps since 1601
constexpr std::int64_t steps_per_second = 10000000;
}  // namespace

std::wstring long_path(std::string_view utf8_path) {
    std::wstring wide = widen(utf8_path);
    if (wide.starts_with(L"\\\\?\\")) return wide;
    if (wide.empty()) return wide;  // fails as a path that does not exist
    // Without a buffer the call answers the size including the closing NUL, with one the length
    // without it: 5, then 4 for C:\a. A length not below needed means the path grew in between,
    // and the path goes out as given.
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return wide;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return wide;
    full.resize(length);
    if (full.starts_with(L"\\\\.\\")) return full;  // devices keep their own form
    // \\server\share becomes \\?\UNC\server\share, so its own two backslashes are dropped.
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring without_long_prefix(std::wstring path) {
    // This longer prefix has to be tested first: the shorter one matches it too and would leave
    // UNC\server\share, a relative path.
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
    return path;
}

std::wstring final_path(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // The buffer was too small and length is the size needed. The loop asks again rather than
        // once, as a rename may lengthen the path between two calls.
        path.resize(length + 1);
    }
}

std::optional<std::string> known_folder(const GUID& id) {
    wchar_t* folder = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder);
    std::optional<std::string> path;
    // The text is copied before the shell's buffer is freed, which is due whether or not the call
    // succeeded.
    if (SUCCEEDED(result) && folder != nullptr && *folder != L'\0') path = narrow(folder);
    ::CoTaskMemFree(folder);
    return path;
}

bool same_name(std::string_view a, std::string_view b) {
    const std::wstring wide_a = widen(a);
    const std::wstring wide_b = widen(b);
    return ::CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                                  static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

bool is_recycle_bin_name(std::string_view name) {
    return same_name(name, "$Recycle.Bin") || same_name(name, "RECYCLER");
}

namespace {

// 100 ns steps since 1601 as seconds and nanoseconds since 1970.
void unix_time(std::int64_t filetime_steps, std::int64_t& seconds, std::uint32_t& nanoseconds) {
    const std::int64_t steps = filetime_steps - unix_epoch_in_filetime;
    seconds = steps / steps_per_second;
    std::int64_t rest = steps % steps_per_second;
    // Division rounds towards zero, so a time before 1970 can leave a negative rest. One step
    // before 1970 gives 0 seconds and rest -1, which become -1 seconds and 999999900 nanoseconds.
    if (rest < 0) {
        rest += steps_per_second;
        --seconds;
    }
    nanoseconds = static_cast<std::uint32_t>(rest * 100);
}

}  // namespace

void set_modified(FileStatus& status, const FILETIME& time) {
    unix_time(static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime),
              status.modified_seconds, status.modified_nanoseconds);
}

Status status_of_handle(HANDLE handle, FileStatus& status, bool report_links) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return system_error(::GetLastError());
    // Cleared only once the handle has answered, so a failure leaves the caller's status as it
    // was.
    status = FileStatus{};
    status.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::folder : FileKind::regular;
    // Other reparse points keep the kind their attributes gave. A junction also has the directory
    // attribute, so this check must come after that one to win.
    if (report_links && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
            is_link_tag(tag.ReparseTag)) {
            status.kind = FileKind::link;
        }
    }
    if (status.kind != FileKind::regular) {
        // Devices and pipes also answer; only a disk file is a regular file.
    } else if (::GetFileType(handle) != FILE_TYPE_DISK) {
        status.kind = FileKind::other;
    }
    status.device = info.dwVolumeSerialNumber;
    status.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    status.size = status.kind == FileKind::regular
                      ? (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow
                      : 0;
    set_modified(status, info.ftLastWriteTime);
    // The change time is only in the basic information; where the file
    // system keeps none it stays 0, and a check against it compares 0 to 0.
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        unix_time(basic.ChangeTime.QuadPart, status.changed_seconds, status.changed_nanoseconds);
    }
    return Ok{};
}

Handle open_for_metadata(const std::wstring& path, bool follow) {
    // CreateFileW opens a folder only with this flag.
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!follow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    Handle handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags,
                                nullptr));
    return handle;
}

}  // namespace tws::os::windows
