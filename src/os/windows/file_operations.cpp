#include "os/file_operations.hpp"

#include "core/path_text.hpp"
#include "os/partial_copy_name.hpp"
#include "os/windows/wide.hpp"

#include <aclapi.h>
#include <winioctl.h>

#include <string>
#include <utility>
#include <vector>

namespace tws::os {

namespace {

using windows::Handle;
using windows::int_to_handle;

Status last_result() { return windows::result(::GetLastError()); }

// The folder's path as it is now, whatever happened to the path it was
// opened by, in the \\?\ form.
std::wstring folder_path(int folder) { return windows::final_path(int_to_handle(folder)); }

std::wstring child_path(int folder, const std::string& name) {
    std::wstring path = folder_path(folder);
    if (path.empty()) return path;
    if (path.back() != L'\\') path += L'\\';
    return path + windows::widen(name);
}

// Holds a folder: it can be listed and its entries changed, but the folder
// itself cannot be renamed or removed while the handle is open.
Handle open_folder_handle(const std::wstring& path) {
    return Handle(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr));
}

int duplicate(int handle) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!::DuplicateHandle(::GetCurrentProcess(), int_to_handle(handle), ::GetCurrentProcess(), &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        return -1;
    }
    return windows::handle_to_int(copy);
}

void close_if_open(int& handle) {
    if (handle >= 0) ::CloseHandle(int_to_handle(handle));
    handle = -1;
}

// Block cloning (ReFS, Dev Drive), which the mingw-w64 headers do not name.
constexpr DWORD supports_block_refcounting = 0x08000000;  // FILE_SUPPORTS_BLOCK_REFCOUNTING
constexpr DWORD duplicate_extents_to_file = 0x00098344;   // FSCTL_DUPLICATE_EXTENTS_TO_FILE
struct DuplicateExtents {                                 // DUPLICATE_EXTENTS_DATA
    HANDLE file;
    LARGE_INTEGER source_offset;
    LARGE_INTEGER target_offset;
    LARGE_INTEGER byte_count;
};

constexpr int max_temporary_name_attempts = 100;

// Makes something under a fresh hidden name in the folder: make answers
// ERROR_SUCCESS, or the code of its failure (a taken name: try another).
template <typename Make>
DWORD make_under_temporary_name(int folder, std::string& temp_name, const Make& make) {
    for (int attempt = 0; attempt < max_temporary_name_attempts; ++attempt) {
        std::string name = random_partial_copy_name();
        const DWORD error = make(child_path(folder, name));
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            if (error == ERROR_SUCCESS) temp_name = std::move(name);
            return error;
        }
    }
    return ERROR_FILE_EXISTS;
}

// Opens a regular file (never a link's target) for reading, and checks that
// it is the file expected.
DWORD open_expected(const std::wstring& path, const FileStatus& expected, Handle& file) {
    file = Handle(::CreateFileW(path.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return ::GetLastError();
    FileStatus now;
    if (const Status read = windows::status_of_handle(file.get(), now, true); !read) {
        return static_cast<DWORD>(read.error().code);
    }
    if (now.kind == FileKind::folder) return windows::error_folder_not_supported;
    if (now.kind != FileKind::regular) return ERROR_INVALID_FUNCTION;
    if (now.device != expected.device || now.inode != expected.inode) return ERROR_FILE_INVALID;
    return ERROR_SUCCESS;
}

// The clone's storage: the source's extents, shared, in steps of the
// cluster of the volume that holds folder (the last one rounded up, as the
// call asks).
DWORD share_extents(HANDLE source, HANDLE clone, const std::wstring& folder) {
    std::wstring volume_path(folder.size() + 2, L'\0');
    if (!::GetVolumePathNameW(folder.c_str(), volume_path.data(), static_cast<DWORD>(volume_path.size()))) {
        return ::GetLastError();
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(source, &size)) return ::GetLastError();
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile = size;
    if (!::SetFileInformationByHandle(clone, FileEndOfFileInfo, &end, sizeof end)) return ::GetLastError();
    DWORD sectors_per_cluster = 0;
    DWORD bytes_per_sector = 0;
    DWORD free_clusters = 0;
    DWORD clusters = 0;
    if (!::GetDiskFreeSpaceW(volume_path.c_str(), &sectors_per_cluster, &bytes_per_sector, &free_clusters, &clusters)) {
        return ::GetLastError();
    }
    const LONGLONG cluster = static_cast<LONGLONG>(sectors_per_cluster) * bytes_per_sector;
    DuplicateExtents extents{source, {}, {}, {}};
    extents.byte_count.QuadPart = (size.QuadPart + cluster - 1) / cluster * cluster;
    DWORD returned = 0;
    if (extents.byte_count.QuadPart > 0 && !::DeviceIoControl(clone, duplicate_extents_to_file, &extents,
                                                              sizeof extents, nullptr, 0, &returned, nullptr)) {
        return ::GetLastError();
    }
    return ERROR_SUCCESS;
}

// Gives the clone the access list, attributes and times of the file whose
// place it takes, and makes it durable.
DWORD give_likeness(HANDLE clone, HANDLE model) {
    PACL access = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = ::GetSecurityInfo(model, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &access,
                                    nullptr, &descriptor);
    if (error != ERROR_SUCCESS) return error;
    error = ::SetSecurityInfo(clone, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, access, nullptr);
    ::LocalFree(descriptor);
    if (error != ERROR_SUCCESS) return error;
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(model, FileBasicInfo, &basic, sizeof basic)) return ::GetLastError();
    basic.ChangeTime.QuadPart = 0;  // left to the system
    if (!::SetFileInformationByHandle(clone, FileBasicInfo, &basic, sizeof basic)) return ::GetLastError();
    if (!::FlushFileBuffers(clone)) return ::GetLastError();
    return ERROR_SUCCESS;
}

}  // namespace

// PendingCopy

void PendingCopy::discard() {
    if (!m_temp_name.empty() && m_folder_fd >= 0) {
        const std::wstring path = child_path(m_folder_fd, m_temp_name);
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
    }
    m_temp_name.clear();
    close_if_open(m_file_fd);
    close_if_open(m_folder_fd);
}

void PendingCopy::disown() {
    m_temp_name.clear();
    discard();
}

Status PendingCopy::publish(const std::string& name) {
    if (m_folder_fd < 0 || m_temp_name.empty()) return windows::result(ERROR_INVALID_HANDLE);
    const std::wstring from = child_path(m_folder_fd, m_temp_name);
    const std::wstring to = child_path(m_folder_fd, name);
    if (from.empty() || to.empty()) return last_result();
    // Without MOVEFILE_REPLACE_EXISTING a taken name fails; MOVEFILE_WRITE_THROUGH
    // puts the new name on disk before the caller removes the source.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return last_result();
    m_temp_name.clear();
    discard();
    return Ok{};
}

Status PendingCopy::status(FileStatus& status) const {
    if (m_folder_fd < 0 || m_temp_name.empty()) return windows::result(ERROR_INVALID_HANDLE);
    const Handle copy = windows::open_for_metadata(child_path(m_folder_fd, m_temp_name), false);
    if (!copy.valid()) return last_result();
    return windows::status_of_handle(copy.get(), status, true);
}

// Folder

Folder::~Folder() { close_if_open(m_fd); }

Folder::Folder(Folder&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        close_if_open(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

Folder Folder::adopt(int fd) {
    Folder folder;
    folder.m_fd = fd;
    return folder;
}

Status Folder::open(const std::string& path) {
    close_if_open(m_fd);
    Handle folder = open_folder_handle(windows::long_path(path));
    if (!folder.valid()) return last_result();
    FileStatus status;
    if (Status read = windows::status_of_handle(folder.get(), status, false); !read) return read;
    if (status.kind != FileKind::folder) return windows::result(ERROR_DIRECTORY);
    m_fd = windows::handle_to_int(folder.release());
    return Ok{};
}

Expected<std::string> Folder::open_parent_of(const std::string& path) {
    FolderAndName parts = split_path(path);
    if (parts.name.empty()) return windows::system_error(windows::error_folder_not_supported);
    if (const Status opened = open(parts.folder); !opened) return opened.error();
    return std::move(parts.name);
}

Status Folder::status(FileStatus& status) const {
    return windows::status_of_handle(int_to_handle(m_fd), status, false);
}

Status Folder::status_of(const std::string& name, FileStatus& status) const {
    const Handle entry = windows::open_for_metadata(child_path(m_fd, name), false);
    if (!entry.valid()) return last_result();
    return windows::status_of_handle(entry.get(), status, true);
}

Status Folder::remove(const std::string& name) const {
    const std::wstring path = child_path(m_fd, name);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_result();
    // A link to a folder is a folder entry to the system, removed as one; the
    // folder it points to is untouched.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // What DeleteFileW answers for a folder.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return windows::result(ERROR_ACCESS_DENIED);
        FileStatus status;
        if (const Status found = status_of(name, status); !found) return found;
        if (status.kind != FileKind::link) return windows::result(ERROR_ACCESS_DENIED);
        return ::RemoveDirectoryW(path.c_str()) ? Status(Ok{}) : last_result();
    }
    return ::DeleteFileW(path.c_str()) ? Status(Ok{}) : last_result();
}

Status Folder::rename_no_replace(const std::string& name, const Folder& target, const std::string& target_name) const {
    const std::wstring from = child_path(m_fd, name);
    const std::wstring to = child_path(target.m_fd, target_name);
    if (from.empty() || to.empty()) return last_result();
    // No MOVEFILE_COPY_ALLOWED: another volume fails (ERROR_NOT_SAME_DEVICE)
    // and the caller copies; no MOVEFILE_REPLACE_EXISTING: a taken name fails.
    return ::MoveFileExW(from.c_str(), to.c_str(), 0) ? Status(Ok{}) : last_result();
}

Status Folder::copy_file(const std::string& name, const FileStatus& expected, const Folder& target, PendingCopy& copy,
                         FileStatus& copied_from) const {
    const std::wstring source_path = child_path(m_fd, name);
    // Held without write or delete sharing while it is copied: the file that
    // was checked is the file that is copied, unchanged.
    const Handle source(::CreateFileW(source_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!source.valid()) return last_result();
    FileStatus now;
    if (Status read = windows::status_of_handle(source.get(), now, true); !read) return read;
    if (now.kind == FileKind::folder) return windows::result(windows::error_folder_not_supported);
    if (now.kind != FileKind::regular) return windows::result(ERROR_INVALID_FUNCTION);
    if (now.device != expected.device || now.inode != expected.inode) return windows::result(ERROR_FILE_INVALID);

    PendingCopy pending;
    pending.m_folder_fd = duplicate(target.m_fd);
    if (pending.m_folder_fd < 0) return last_result();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp_name = random_partial_copy_name();
        const std::wstring temp_path = child_path(pending.m_folder_fd, temp_name);
        // Content, attributes and times; never over an existing entry.
        if (::CopyFileExW(source_path.c_str(), temp_path.c_str(), nullptr, nullptr, nullptr,
                          COPY_FILE_FAIL_IF_EXISTS)) {
            pending.m_temp_name = std::move(temp_name);
            break;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            // A copy that failed half-way may have left its start behind.
            ::DeleteFileW(temp_path.c_str());
            return windows::result(error);
        }
    }
    if (pending.m_temp_name.empty()) return windows::result(ERROR_FILE_EXISTS);
    // On disk before the source goes.
    const Handle written(::CreateFileW(child_path(pending.m_folder_fd, pending.m_temp_name).c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!written.valid() || !::FlushFileBuffers(written.get())) return last_result();
    // Held without write sharing: the source is as it was when opened.
    copied_from = now;
    copy = std::move(pending);
    return Ok{};
}

// Making a symbolic link needs a privilege that ordinary accounts lack on
// Windows, so a link is not recreated on another volume.
Status Folder::copy_link(const std::string& /*name*/, const Folder& /*target*/,
                         const std::string& /*target_name*/) const {
    return Error{"links cannot be copied to another volume on this platform"};
}

Status Folder::link_file(const std::string& name, const Folder& target, PendingCopy& link) const {
    const std::wstring source = child_path(m_fd, name);
    if (source.empty()) return last_result();
    PendingCopy pending;
    pending.m_folder_fd = duplicate(target.m_fd);
    if (pending.m_folder_fd < 0) return last_result();
    const DWORD error =
        make_under_temporary_name(pending.m_folder_fd, pending.m_temp_name, [&](const std::wstring& temp) {
            return ::CreateHardLinkW(temp.c_str(), source.c_str(), nullptr) ? ERROR_SUCCESS : ::GetLastError();
        });
    if (error != ERROR_SUCCESS) return windows::result(error);
    link = std::move(pending);
    return Ok{};
}

Status Folder::clone_file(const std::string& name, const FileStatus& expected, const Folder& target,
                          const std::string& like, const FileStatus& like_expected, PendingCopy& clone) const {
    Handle source;
    if (const DWORD error = open_expected(child_path(m_fd, name), expected, source); error != ERROR_SUCCESS) {
        return windows::result(error);
    }
    Handle model;
    if (const DWORD error = open_expected(child_path(target.m_fd, like), like_expected, model);
        error != ERROR_SUCCESS) {
        return windows::result(error);
    }
    DWORD flags = 0;
    if (!::GetVolumeInformationByHandleW(source.get(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
        return last_result();
    }
    if ((flags & supports_block_refcounting) == 0) return windows::result(ERROR_NOT_SUPPORTED);

    PendingCopy pending;
    pending.m_folder_fd = duplicate(target.m_fd);
    if (pending.m_folder_fd < 0) return last_result();
    Handle made;
    DWORD error = make_under_temporary_name(pending.m_folder_fd, pending.m_temp_name, [&](const std::wstring& temp) {
        made = Handle(::CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        return made.valid() ? ERROR_SUCCESS : ::GetLastError();
    });
    if (error != ERROR_SUCCESS) return windows::result(error);
    error = share_extents(source.get(), made.get(), folder_path(pending.m_folder_fd));
    if (error == ERROR_SUCCESS) error = give_likeness(made.get(), model.get());
    made.reset();
    if (error != ERROR_SUCCESS) return windows::result(error);  // the pending clone goes with it
    clone = std::move(pending);
    return Ok{};
}

// Windows swaps no two names in one step: callers replace instead.
Status Folder::exchange(const std::string& /*name*/, const std::string& /*other*/) const {
    return windows::result(ERROR_NOT_SUPPORTED);
}

Status Folder::replace(const std::string& name, const std::string& target_name) const {
    const std::wstring from = child_path(m_fd, name);
    const std::wstring to = child_path(m_fd, target_name);
    if (from.empty() || to.empty()) return last_result();
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return last_result();
    }
    return Ok{};
}

Status Folder::available_space(std::uint64_t& bytes) const {
    const std::wstring folder = folder_path(m_fd);
    if (folder.empty()) return last_result();
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW((folder + L"\\").c_str(), &available, nullptr, nullptr)) return last_result();
    bytes = available.QuadPart;
    return Ok{};
}

void Folder::remove_partial_copies() const {
    const std::wstring folder = folder_path(m_fd);
    if (folder.empty()) return;
    const std::wstring pattern = folder + L"\\" + windows::widen(partial_copy_prefix) + L"*";
    WIN32_FIND_DATAW data{};
    HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> leftovers;
    do {
        const std::string name = windows::narrow(data.cFileName);
        if (is_partial_copy_name(name) &&
            (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
            leftovers.push_back(name);
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    for (const std::string& name : leftovers) ::DeleteFileW(child_path(m_fd, name).c_str());
}

Status Folder::open_or_make_subfolder(const Folder& parent, const std::string& name, unsigned /*mode*/) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
        return windows::result(ERROR_INVALID_NAME);
    }
    const std::wstring path = child_path(parent.m_fd, name);
    if (path.empty()) return last_result();
    // The new folder takes its rights from its parent, as every folder made here does.
    if (!::CreateDirectoryW(path.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return last_result();
    // FILE_FLAG_OPEN_REPARSE_POINT: a link in its place is opened itself, and refused.
    Handle folder(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder.valid()) return last_result();
    FileStatus status;
    if (Status read = windows::status_of_handle(folder.get(), status, true); !read) return read;
    if (status.kind != FileKind::folder) return windows::result(ERROR_DIRECTORY);
    close_if_open(m_fd);
    m_fd = windows::handle_to_int(folder.release());
    return Ok{};
}

// Windows folders carry no permission bits: a folder made here inherits the
// rights of its parent, whatever mode is asked for.
unsigned folder_permissions(const std::string& /*path*/) { return 0700; }

std::string Folder::current_path() const { return windows::narrow(windows::without_long_prefix(folder_path(m_fd))); }

std::string Folder::entry_path(const std::string& name) const { return windows::narrow(child_path(m_fd, name)); }

}  // namespace tws::os
