#pragma once
// The loop that the three file actions share, and the steps each of them
// takes on one file: look it up, see that it is what the list showed, move
// it aside where nobody else reaches it, check it again, then act, or put it
// back where a check fails.

#include "actions/actions.hpp"
#include "os/file_operations.hpp"

#include <functional>

namespace tws {

// Sends an action-progress event for the current path under another label.
using Announce = std::function<void(std::string_view label)>;

// Handles one item; a failure's message is what the result reports for it.
using FileOperation = std::function<Status(const FileItem& item, const Announce& announce)>;

ActionResult run_file_action(std::string_view label, const std::vector<FileItem>& files, EventSink& events,
                             std::atomic<bool>& cancel, const FileOperation& operation);

// The same loop over any list: item i is known by the path path_at(i), and
// operation(i) handles it.
using PathAt = std::function<const std::string&(std::size_t index)>;
using ItemOperation = std::function<Status(std::size_t index, const Announce& announce)>;
ActionResult run_action_loop(std::string_view label, std::size_t count, const PathAt& path_at, EventSink& events,
                             std::atomic<bool>& cancel, const ItemOperation& operation);

// A path looked up once: its folder, opened, and its last component.
struct FolderEntry {
    os::Folder folder;
    std::string name;
    os::FileStatus status;
};

// Opens the path's folder and reads the entry's metadata. A path without a
// last component ("/", ending in "..") fails: it names a folder's own entry.
// A failure's message is the system's text, without
// the path.
Status look_up(const std::string& path, FolderEntry& entry);

// What may be acted on: never a folder or a special file (a device, a FIFO,
// a socket), nor a path ending in a separator, which names a folder. A bare
// path may name a regular file or a link (Refusal::not_a_file otherwise); an
// item from the list only the regular file whose stamp it carries
// (Refusal::changed_since_scan otherwise).
Status admit(const FileItem& item, const os::FileStatus& status);

// The refusal of a protected entry under the action's options; Ok when the
// entry is not protected (or no protection is set).
Status protection_refusal_of(const ActionOptions& options, const FolderEntry& entry, const std::string& path);

// Whether the entry is still what the stamp describes; an empty stamp
// always matches.
bool matches(const FileStamp& stamp, const os::FileStatus& status);

// The stamp the scan would record of the entry now.
FileStamp stamp_of(const os::FileStatus& status);

// Two paths of one file.
bool same_file(const os::FileStatus& a, const os::FileStatus& b);

// The same file, unchanged: kind, identity, size and modification time. (A
// rename moves the status-change time, so after one this is all that can be
// compared.)
bool same_state(const os::FileStatus& a, const os::FileStatus& b);

// same_state, and the status-change time too: nothing at all happened to it.
bool untouched(const os::FileStatus& a, const os::FileStatus& b);

// Whether folder/name is still the file described by seen (same_state).
bool still_there(const os::Folder& folder, const std::string& name, const os::FileStatus& seen);

// Renames the entry to a private hidden name in its own folder, never over
// anything, and answers that name: a process that swaps files at the
// entry's name can no longer reach the file.
Expected<std::string> set_aside(const FolderEntry& entry);

// Puts the file at from/from_name back at the entry's place (path is the
// path the entry was given by) without replacing anything. When the name
// was taken meanwhile, the file gets the first free numbered name beside it.
// Answers the failure to report: reason, and where the file is now when
// that is not its own name.
Error put_back(const os::Folder& from, const std::string& from_name, const FolderEntry& entry, const std::string& path,
               Error reason);

// The same for a file that another operation moves back (out of the trash,
// say): move_back moves it to a name in the entry's folder without replacing
// anything, and where_now says where the file stays when that fails.
using MoveBack = std::function<Status(const std::string& name)>;
Error put_back(const MoveBack& move_back, std::string_view where_now, const FolderEntry& entry, const std::string& path,
               Error reason);

// The names a move may give what it moves: the numbered names (see
// numbered_name) from attempt first to attempt last.
struct NameAttempts {
    unsigned first = 1;
    unsigned last = 1;
};

// What a move made at its destination: the name it took there and the new
// entry's metadata (empty where it could not be read).
struct PlacedEntry {
    std::string name;
    os::FileStatus status;
};

// Moves the entry (a regular file or a link; path is the path it was given
// by) into target, a folder on another file system, under the first of the
// names that is free: a link is made anew with the same target; a regular
// file is copied in full under no name, and named once the entry proved
// unchanged (set aside and checked, as set_aside and still_there do); only
// then is the entry removed. Nothing is ever replaced. rename_error is the
// error of the rename that failed first, for the messages. A failure's
// condition is name_taken when every name was taken.
Status move_across(const FolderEntry& source, const std::string& path, const os::Folder& target,
                   const NameAttempts& names, const Error& rename_error, PlacedEntry& placed);

}  // namespace tws
