#include "os/directory_listing.hpp"

#include "os/windows/wide.hpp"

#include <winternl.h>

#include <cstddef>
#include <cwchar>
#include <utility>

namespace tws::os {

using windows::long_path;
using windows::narrow;

// The entries are read in large batches from a handle of the folder itself
// (GetFileInformationByHandleEx), so the folder listed is the one opened.
struct FolderListing::State {
    static constexpr std::size_t buffer_size = std::size_t{64} * 1024;

    // The buffer is left as it is: it is read only where the system wrote it.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
    explicit State(windows::Handle handle) : folder(std::move(handle)) {}

    windows::Handle folder;
    // The system's own folders at the top of a volume are never listed.
    bool volume_root = false;
    bool filled = false;  // the buffer holds entries not given out yet, from offset on
    std::size_t offset = 0;
    std::string name;
    alignas(8) std::byte buffer[buffer_size];
};

namespace {

// FILE_OPEN_REPARSE_POINT of the native API, which winnt.h does not name.
constexpr ULONG open_reparse_point = 0x00200000;

constexpr DWORD folder_access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The recycle bin (as it is named since Vista and before) and the volume's
// restore and index data: the recycle bin is no surplus copy.
bool is_system_folder_name(std::string_view name) {
    return windows::is_recycle_bin_name(name) || windows::same_name(name, "System Volume Information");
}

bool is_volume_root(const std::wstring& folder) {
    std::wstring volume(folder.size() + 2, L'\0');
    if (!::GetVolumePathNameW(folder.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) return false;
    volume.resize(wcslen(volume.c_str()));
    std::wstring with_separator = folder;
    if (!with_separator.empty() && with_separator.back() != L'\\') with_separator += L'\\';
    return _wcsicmp(windows::without_long_prefix(volume).c_str(),
                    windows::without_long_prefix(with_separator).c_str()) == 0;
}

ListedKind kind_of(DWORD attributes, DWORD reparse_tag) {
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A reparse point that is no link (a placeholder of a cloud file, a
        // deduplicated file) is what its metadata says.
        if (windows::is_link_tag(reparse_tag)) return ListedKind::link;
        return folder ? ListedKind::folder : ListedKind::other;
    }
    return folder ? ListedKind::folder : ListedKind::regular;
}

// The handle of an opened folder as a listing; a link (when links are not
// followed) or a file in the folder's place is refused.
Expected<FolderListing> listing_of(windows::Handle handle, const std::string& path, bool follow) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &tag, sizeof tag)) {
        return os_error(static_cast<int>(::GetLastError()), path);
    }
    if (!follow && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && windows::is_link_tag(tag.ReparseTag)) {
        return os_error(static_cast<int>(windows::error_stopped_on_link), path);
    }
    if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return os_error(ERROR_DIRECTORY, path);
    }
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): StatePointer owns it from here
    FolderListing::StatePointer state(new FolderListing::State(std::move(handle)));
    state->volume_root = is_volume_root(long_path(path));
    return FolderListing(std::move(state));
}

Expected<FolderListing> open_by_path(const std::string& path, bool follow) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    windows::Handle handle(
        ::CreateFileW(long_path(path).c_str(), folder_access, share_all, nullptr, OPEN_EXISTING, flags, nullptr));
    if (!handle.valid()) return os_error(static_cast<int>(::GetLastError()), path);
    return listing_of(std::move(handle), path, follow);
}

}  // namespace

// NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the one owner of State lets it go
void FolderListing::StateDeleter::operator()(State* state) const noexcept { delete state; }

Expected<FolderListing> FolderListing::open_root(const std::string& path) { return open_by_path(path, true); }

// Relative to the parent's handle, which the Win32 calls cannot do: the native
// call opens the name in the folder that was listed, whatever its path names now.
Expected<FolderListing> FolderListing::open_child(const std::string& name, const std::string& path) const {
    if (!m_state) return open_by_path(path, false);
    std::wstring wide = windows::widen(name);
    UNICODE_STRING relative{};
    relative.Buffer = wide.data();
    relative.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    relative.MaximumLength = relative.Length;
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &relative, OBJ_CASE_INSENSITIVE, m_state->folder.get(), nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE opened = INVALID_HANDLE_VALUE;
    const NTSTATUS status = ::NtCreateFile(
        &opened, folder_access, &attributes, &io, nullptr, 0, share_all, FILE_OPEN,
        FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT | open_reparse_point, nullptr,
        0);
    if (status < 0) return os_error(static_cast<int>(::RtlNtStatusToDosError(status)), path);
    return listing_of(windows::Handle(opened), path, false);
}

Expected<FileStatus> FolderListing::status() const {
    FileStatus status;
    if (const Status read = windows::status_of_handle(m_state->folder.get(), status, false); !read) {
        return read.error();
    }
    return status;
}

Expected<bool> FolderListing::next(std::string_view& name, ListedKind& kind) {
    State& state = *m_state;
    for (;;) {
        if (!state.filled) {
            if (!::GetFileInformationByHandleEx(state.folder.get(), FileIdBothDirectoryInfo, state.buffer,
                                                static_cast<DWORD>(State::buffer_size))) {
                const DWORD error = ::GetLastError();
                if (error == ERROR_NO_MORE_FILES) return false;
                return os_error(static_cast<int>(error));
            }
            state.filled = true;
            state.offset = 0;
        }
        const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(state.buffer + state.offset);
        if (info->NextEntryOffset == 0) {
            state.filled = false;
        } else {
            state.offset += info->NextEntryOffset;
        }
        const std::wstring_view wide(info->FileName, info->FileNameLength / sizeof(wchar_t));
        if (wide == L"." || wide == L"..") continue;
        state.name = narrow(wide);
        if (state.volume_root && is_system_folder_name(state.name)) continue;
        // For a reparse point the listing's EaSize holds its reparse tag.
        kind = kind_of(info->FileAttributes, info->EaSize);
        name = state.name;
        return true;
    }
}

// Windows names no file relative to an open folder without the native calls,
// so an entry's metadata is read by its path.
Expected<FileStatus> FolderListing::entry_status(const std::string& /*name*/, const std::string& path,
                                                 bool follow) const {
    return follow ? status_of(path) : link_status_of(path);
}

Error not_a_folder(const std::string& path) { return os_error(ERROR_DIRECTORY, path); }

}  // namespace tws::os
