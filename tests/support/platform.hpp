#pragma once
// What the test support does differently per platform: temporary folders,
// links, separators, running a program. One source per platform
// (platform_posix.cpp, platform_windows.cpp).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tws::test::platform {

// The separator of the paths the engine makes on this platform.
extern const char separator;

// A file name that ends in a dot ("ends."); Windows drops that dot from the
// names it is given, so there it is "ends".
extern const char* const name_ending_in_a_dot;

// A relative path of a test description ("docs/a.txt") in the platform's form.
std::string native(std::string_view relative);

// A UTF-8 path as a std::filesystem path.
std::filesystem::path fs_path(const std::string& utf8_path);

// A new, empty folder under the system's temporary folder, absolute; "" on failure.
std::string make_temp_folder();

// Gives back the rights that a test may have taken from the tree's folders.
void restore_permissions(const std::string& root);

bool make_symlink(const std::string& target, const std::string& link);
bool make_hardlink(const std::string& existing, const std::string& link);

// Whether the entry exists (a link itself, not its target).
bool entry_exists(const std::string& path);

// Where the system's own files live: "/" on Linux, the Windows folder's
// drive root ("C:\\") on Windows.
std::string system_root();

// Sets the modification and access time of the entry itself (a link is not
// followed); false on failure.
bool set_times(const std::string& path, std::int64_t seconds, std::uint32_t nanoseconds);

// The entry's identity as the records write it, "<device>:<inode>", read with
// the system's own call (lstat; the volume serial and file index on Windows);
// "" when it cannot be read.
std::string file_identity(const std::string& path);

// The error codes the reader answers for a missing file and for a link it
// refuses to follow.
extern const int missing_file_error;
extern const int link_refused_error;

// The path below its drive ("C:"), which a move that keeps the folder
// structure repeats below its target; the path itself on Linux.
std::string without_drive(const std::string& path);

// A folder's permission bits, after make_private took them away from all but
// the owner; Windows has none (0).
void make_private(const std::string& folder);
unsigned permission_bits(const std::string& path);

// Marks a file read-only (no write bits; the read-only attribute on Windows).
void make_read_only(const std::string& path);
// Whether deleting such a file succeeds: on Linux the folder's rights alone
// decide; Windows refuses it (ERROR_ACCESS_DENIED).
extern const bool read_only_files_delete;

// A folder that this platform takes for one user's trash on a volume
// (".Trash-1000"; "$Recycle.Bin/S-1-5-21-1" on Windows), and where its trash
// keeps an entry and the entry's restore record below such a folder (or
// below any folder, for a test of one that is no trash), as relative paths:
// files/NAME and info/NAME.trashinfo; $RNAME and $INAME side by side.
extern const char* const volume_trash_folder;
struct TrashEntryPlaces {
    std::string entry;
    std::string record;
};
TrashEntryPlaces trash_entry_places(const std::string& folder);

// The system's texts (os_error_text) of the failures the tests provoke.
std::string access_denied_text();
std::string file_action_on_folder_text();  // removing a folder as if it were a file

// Sets an environment variable of this process; nullptr removes it.
void set_environment(const std::string& name, const char* value);

// Whether the trash follows XDG_DATA_HOME, so that a test can give a program
// a trash of its own; on Windows the Recycle Bin is the system's.
extern const bool trash_follows_data_home;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program with these arguments, as they are (no shell in between).
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args);

}  // namespace tws::test::platform
