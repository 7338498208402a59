#pragma once
// What the Windows sources of this folder share: UTF-8 at the interfaces,
// UTF-16 towards the system, long paths, handles and system error codes.

#include "base/error.hpp"
#include "base/windows/utf16.hpp"
#include "os/file_status.hpp"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tws::os::windows {

// ERROR_STOPPED_ON_SYMLINK, which the mingw-w64 headers do not name: a link
// met where none is followed.
inline constexpr DWORD error_stopped_on_link = 681;
// ERROR_DIRECTORY_NOT_SUPPORTED, likewise: an operation on a file met a folder.
inline constexpr DWORD error_folder_not_supported = 336;

// base's conversions, under the names this folder's sources use.
using tws::windows::narrow;
using tws::windows::widen;

// The path for the system's wide calls: absolute, with the \\?\ prefix that
// lifts the MAX_PATH limit (\\?\UNC\ for a network path). A relative path is
// resolved against the working directory first.
std::wstring long_path(std::string_view utf8_path);

// A path the system gave back (GetFinalPathNameByHandleW) without its
// \\?\ prefix, as a person writes it.
std::wstring without_long_prefix(std::wstring path);

// The path of an open handle as the system names it now (GetFinalPathNameByHandleW),
// in the \\?\ form; empty (with GetLastError() telling why) when it cannot.
std::wstring final_path(HANDLE handle);

// A known folder of the shell (SHGetKnownFolderPath); nullopt when it has none.
std::optional<std::string> known_folder(const GUID& id);

// Whether two names are equal as the file system compares them (ordinal,
// ignoring case).
bool same_name(std::string_view a, std::string_view b);

// The recycle bin folders at the top of a volume ("$Recycle.Bin", and
// "RECYCLER" before Vista).
bool is_recycle_bin_name(std::string_view name);

// The Error of a system error code, "<message> (os error <code>)".
inline Error system_error(DWORD code) { return os_error(static_cast<int>(code)); }
inline Status result(DWORD code) {
    if (code == ERROR_SUCCESS) return Ok{};
    return system_error(code);
}

// Metadata of an open handle; report_links names a reparse point that is a
// link (symbolic link or junction) as a link. A failure is the system's error.
Status status_of_handle(HANDLE handle, FileStatus& status, bool report_links);

// FILETIME (100 ns steps since 1601) as seconds and nanoseconds since 1970.
void set_modified(FileStatus& status, const FILETIME& time);

// Whether a reparse tag is a link that the walk and the actions never follow.
inline bool is_link_tag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    [[nodiscard]] HANDLE get() const { return m_handle; }
    [[nodiscard]] bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
    void reset() {
        if (valid()) ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// Kernel handles fit in 32 bits (they are shared with 32-bit processes), so
// the interfaces' int slots carry them.
inline int handle_to_int(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? -1 : HandleToLong(handle); }
inline HANDLE int_to_handle(int value) { return value < 0 ? INVALID_HANDLE_VALUE : LongToHandle(value); }

// Opens a path for metadata only: every sharing mode, folders too; a link
// in the last component itself when follow is false.
Handle open_for_metadata(const std::wstring& path, bool follow);

}  // namespace tws::os::windows
