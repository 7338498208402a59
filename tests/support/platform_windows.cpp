/*
 * Implements on Win32 what the tests need from the system: temporary folders, links, timestamps,
 * file identities and running a program with its output captured. Paths arrive as narrow strings
 * and are widened just before the system call. Helpers such as make_symlink and make_temp_folder
 * report failure as false or an empty string and leave the reaction to the caller. TempTree takes
 * its root from make_temp_folder and calls restore_permissions before it deletes the tree.
 */
#include "support/platform.hpp"
#include "support/temp_tree.hpp"

#include "base/error.hpp"
#include "base/windows/utf16.hpp"
#include "os/windows/wide.hpp"

#include <windows.h>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace tws::test {

namespace fs = std::filesystem;

namespace platform {

namespace {

using windows::narrow;
using windows::widen;

// An argument as the C runtime's parser reads it back (quotes and the
// backslashes before them escaped).
std::wstring quoted(const std::wstring& arg) {
    // An empty argument must still get its quotes, or it would vanish from the command line.
    // Without blanks or quotes, backslashes are literal and need no change.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote: there each is doubled and one more
        // escapes the quote, so \" becomes \\\". Before any other character they are copied as
        // they were.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote follows, so trailing backslashes are doubled too: "a b\" would otherwise
    // escape its own end.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Rewinds first, because the child wrote through an inherited handle that shares this file
// position. A read error ends the loop just as the end of the file does, leaving the text read so
// far.
std::string read_all(HANDLE file) {
    std::string text;
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    return text;
}

HANDLE inheritable_temp_file() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    // With 0 as its number, GetTempFileNameW picks an unused name and creates the file, so the
    // open below uses CREATE_ALWAYS on a file that already exists.
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"tws", 0, name) == 0) {
        return INVALID_HANDLE_VALUE;
    }
    // TRUE makes the handle inheritable; run_program needs that to hand it to the child as
    // standard output or error.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

}  // namespace

const char separator = '\\';
const char* const name_ending_in_a_dot = "ends";

std::string native(std::string_view relative) {
    std::string path(relative);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Widened first, since fs::path would read a narrow string in the process's code page.
fs::path fs_path(const std::string& utf8_path) { return fs::path(widen(utf8_path)); }

std::string make_temp_folder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0) return {};
    std::wstring base(folder, length);
    // GetTempPathW ends its answer with a backslash, and the candidate adds its own.
    if (base.back() == L'\\') base.pop_back();
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = base + L"\\twinsweep-test-" + std::to_wstring(seed());
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) return narrow(candidate);
        // Only a name already taken is worth another random number; any other error would come
        // back on each attempt. The empty result makes TempTree's constructor throw.
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

// The tests take away the read-only attribute's protection only.
void restore_permissions(const std::string& root) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(fs_path(root), ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        const DWORD attributes = ::GetFileAttributesW(it->path().c_str());
        // INVALID_FILE_ATTRIBUTES has all bits set, the read-only one included, so it must be
        // ruled out before the bit is tested.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            ::SetFileAttributesW(it->path().c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        }
    }
}

bool make_symlink(const std::string& target, const std::string& link) {
    const std::wstring wide_target = widen(target);
    const std::wstring wide_link = widen(link);
    // A relative target counts from the link's folder, not from the current directory, so it is
    // joined to that folder before it is looked up.
    const fs::path resolved = fs_path(link).parent_path() / wide_target;
    // Windows stores in the link whether it stands for a folder. The target must therefore exist
    // before the link is made; a missing one gives a file link.
    const DWORD flags = fs::is_directory(resolved) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    // Checked: wine answers success without making the link.
    return ::CreateSymbolicLinkW(wide_link.c_str(), wide_target.c_str(),
                                 flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
           entry_exists(link);
}

bool make_hardlink(const std::string& existing, const std::string& link) {
    // CreateHardLinkW takes the new name first, the reverse of this function's order.
    return ::CreateHardLinkW(widen(link).c_str(), widen(existing).c_str(), nullptr) != 0;
}

// Looks at the entry itself, so a link whose target is gone still exists. Any failure to read the
// attributes counts as absent.
bool entry_exists(const std::string& path) {
    return ::GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string system_root() {
    wchar_t folder[MAX_PATH + 1];
    const UINT length = ::GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
    // The first three characters are the drive's root, as "C:\" from "C:\Windows"; a failed call
    // gives length 0 and ends here.
    if (length < 3) return {};
    return narrow(std::wstring_view(folder, 3));
}

bool set_times(const std::string& path, std::int64_t seconds, std::uint32_t nanoseconds) {
    // FILE_FLAG_BACKUP_SEMANTICS is required to open a folder, and FILE_FLAG_OPEN_REPARSE_POINT
    // makes a link get the times itself instead of its target.
    const os::windows::Handle file(::CreateFileW(
        widen(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return false;
    // 100 ns steps since 1601.
    constexpr std::int64_t unix_epoch = 116'444'736'000'000'000;
    // One second and 250 ns give 116444736000000000 + 10000000 + 2 ticks: the division drops what
    // is below 100 ns, so a test should compare times at that precision. Negative seconds reach
    // back before 1970.
    const auto ticks = static_cast<std::uint64_t>(unix_epoch + seconds * 10'000'000 + nanoseconds / 100);
    const FILETIME time{static_cast<DWORD>(ticks & 0xFFFFFFFFU), static_cast<DWORD>(ticks >> 32)};
    // The creation time stays as it is; last access and last write both get the new time.
    return ::SetFileTime(file.get(), nullptr, &time, &time) != 0;
}

// Volume serial number and file index together name one file, so two hard links to it give equal
// strings. A link is identified as itself. The empty string means failure, so check for it before
// comparing two results.
std::string file_identity(const std::string& path) {
    const os::windows::Handle file(
        ::CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info)) return {};
    // Widened before the shift, as a 32-bit value cannot be shifted by 32.
    const std::uint64_t index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index);
}

const int missing_file_error = ERROR_FILE_NOT_FOUND;
const int link_refused_error = os::windows::error_stopped_on_link;

// "C:\a" becomes "\a"; a path without a colon in second place comes back unchanged.
std::string without_drive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
}

void make_private(const std::string& /*folder*/) {}
unsigned permission_bits(const std::string& /*path*/) { return 0; }

// Replaces the whole attribute set, so flags such as hidden are lost. restore_permissions takes
// the read-only bit off again before the tree is deleted.
void make_read_only(const std::string& path) { ::SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_READONLY); }
const bool read_only_files_delete = false;

// An empty value removes the variable.
void set_environment(const std::string& name, const char* value) {
    ::_putenv_s(name.c_str(), value != nullptr ? value : "");
}

const bool trash_follows_data_home = false;

const char* const volume_trash_folder = "$Recycle.Bin/S-1-5-21-1";

// The names differ only in R and I, the way the Recycle Bin pairs a deleted item with the record
// about it.
TrashEntryPlaces trash_entry_places(const std::string& folder) {
    return {folder + "/$RAB12CD.txt", folder + "/$IAB12CD.txt"};
}

std::string access_denied_text() { return os_error_text(ERROR_ACCESS_DENIED); }
// DeleteFileW's answer for a folder.
std::string file_action_on_folder_text() { return os_error_text(ERROR_ACCESS_DENIED); }

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args) {
    // Files rather than pipes: a child that writes a lot cannot block on a full pipe while this
    // side only waits for it to end.
    HANDLE out = inheritable_temp_file();
    HANDLE err = inheritable_temp_file();
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("no temporary file for the program's output");
    }
    // The program is also the first word of the command line, because the child takes that word as
    // its argv[0].
    std::wstring command = quoted(widen(program));
    for (const std::string& arg : args) command += L" " + quoted(widen(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    ProgramRun run;
    // CreateProcessW may write into the command line, hence the mutable data(). TRUE lets the
    // child inherit the two output handles. If the start fails, run.status keeps its initial value
    // and both outputs are read back empty.
    if (::CreateProcessW(widen(program).c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                         nullptr, &startup, &process)) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(process.hProcess, &code)) run.status = static_cast<int>(code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    // Read only after the wait, when the child has written everything.
    run.out = read_all(out);
    run.err = read_all(err);
    ::CloseHandle(out);
    ::CloseHandle(err);
    return run;
}

}  // namespace platform

// Windows has no unprivileged user to drop to from a test; the tests that
// need one are Linux's.
Json run_unprivileged(const std::function<Json()>& /*body*/) {
    return Json{{"child failed", "no unprivileged user on this platform"}};
}

void open_to_others(const std::string& /*path*/) {}

std::string missing_file_text() { return os_error_text(ERROR_FILE_NOT_FOUND); }

Json run_with_file_unreadable(const std::string& path, const std::function<Json()>& body) {
    // No sharing at all: every other open of the file fails while this handle lives.
    const os::windows::Handle held(::CreateFileW(windows::widen(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    // body is not run in this case; the answer has the same "child failed" key that
    // run_unprivileged uses.
    if (!held.valid()) return Json{{"child failed", "the file cannot be held open"}};
    return body();
}

std::string unreadable_file_text() { return os_error_text(ERROR_SHARING_VIOLATION); }

}  // namespace tws::test
