#include "os/file_operations.hpp"

#include "core/path_text.hpp"
#include "os/partial_copy_name.hpp"
#include "os/windows/wide.hpp"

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
std::wstring folder_path(int folder) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(int_to_handle(folder), path.data(),
                                                         static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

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
    if (!copy.valid() || !windows::status_of_handle(copy.get(), status, true)) return last_result();
    return Ok{};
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
    if (!windows::status_of_handle(folder.get(), status, false)) return last_result();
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
    if (!windows::status_of_handle(int_to_handle(m_fd), status, false)) return last_result();
    return Ok{};
}

Status Folder::status_of(const std::string& name, FileStatus& status) const {
    const Handle entry = windows::open_for_metadata(child_path(m_fd, name), false);
    if (!entry.valid() || !windows::status_of_handle(entry.get(), status, true)) return last_result();
    return Ok{};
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
    if (!windows::status_of_handle(source.get(), now, true)) return last_result();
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
    if (!windows::status_of_handle(folder.get(), status, true)) return last_result();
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
