#pragma once
// The file actions: to the trash, permanent deletion, move to a folder, and
// the replacement of copies by hard links or clones.
// Each works through its list one path at a time on the calling thread, sends
// "action-progress" before every path and a closing event at the end, and
// answers which paths were handled and which failed (with a message, and the
// reason as a code: refusals.hpp). One failed path never stops the others.
//
// Cancellation: each action clears the flag when it starts and reads it before
// every path; once set, the remaining paths are left untouched.
//
// Each path is looked up once: its folder is opened (links in it followed)
// and everything after acts relative to that folder, on the last component
// itself, never on a link's target. Folders and special files are never
// acted on (Refusal::not_a_file). An item that carries a stamp is touched
// only while the entry still matches it (a regular file of that identity,
// size, modification time and status-change time); otherwise it fails with
// Refusal::changed_since_scan.
//
// Every file goes through check, move aside, check again, act: the stamp is
// checked on the entry; the entry is renamed, never over anything, to a
// private hidden name in its folder (a removal), straight into the trash,
// or to its destination; the entry under its new name must still be the
// same file (identity, size, modification time); only then does the action
// complete. A failed check puts the entry back where it was, or, when its
// name was taken meanwhile, beside it under a free numbered name that the
// message reports. A process that swaps files at the name can so never make
// an action touch a file the scan did not record.

#include "actions/refusals.hpp"
#include "core/arguments.hpp"
#include "core/event_sink.hpp"
#include "os/file_status.hpp"
#include "os/protected_locations.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tws::os {
class Folder;
}

namespace tws {

inline constexpr std::string_view action_progress_event = "action-progress";
inline constexpr std::string_view verifying_label = "Verifying contents...";
inline constexpr std::string_view folder_not_made_message = "Could not create the destination folder: ";
inline constexpr std::string_view old_file_not_removed_message = "replaced, but the old file could not be removed: ";

// The refusal of any action on a file protected for this reason
// (os/protected_locations.hpp); nullopt when it is not protected.
inline std::optional<Refusal> protection_refusal(os::Protection protection) {
    switch (protection) {
        case os::Protection::system:
        case os::Protection::package:
            return Refusal::protected_system;
        case os::Protection::repository:
            return Refusal::protected_repository;
        case os::Protection::chosen:
            return Refusal::protected_chosen;
        case os::Protection::none:
            break;
    }
    return std::nullopt;
}
inline constexpr std::string_view restoring_label = "Restoring...";

struct ActionProgress {
    double progress = 0;       // percentage of the list already handled
    std::string current_file;  // the path about to be handled; "Done" at the end
    std::string action;        // the action's label; "Finished" at the end
};

// Where an action left a file: the path it was given by, the path of the
// entry it became, and that entry as the action left it.
struct PlacedFile {
    std::string path;
    std::string entry;
    os::FileStatus status;
};

struct ActionResult {
    std::vector<std::string> successful;                      // paths as they were given
    std::vector<std::pair<std::string, std::string>> failed;  // path and message
    // Moves only: a moved path and the name it took where its own was taken.
    // Written to JSON only when not empty, so other answers keep their shape.
    std::vector<std::pair<std::string, std::string>> renamed;
    // Links and clones only: the bytes the file systems it changed report
    // freed, their free space at the end less that before its first change
    // (what other programs wrote or removed meanwhile counts too; never
    // below zero). Written to JSON only when given.
    std::optional<std::uint64_t> freed;
    // Kept copies whose state the action itself changed (a hard link moves
    // the status-change time of the file it adds a name to), with the stamp
    // they have now. Not written to JSON: the host's list takes them over.
    std::vector<std::pair<std::string, FileStamp>> restamped;
    // Moves only: every moved file and its final path, written as
    // [path, entry] after renamed (only when not empty).
    std::vector<PlacedFile> moved;
    // The trash only: every file whose trash entry the platform tells, and
    // that entry, written as [path, {"path", "device", "inode", "size",
    // "modified"}] (only when not empty). A file trashed without it cannot be
    // restored here.
    std::vector<PlacedFile> trashed;
    // restore_files only, not written: each file put back, as it is now.
    std::vector<PlacedFile> restored;
    // The code of each failed path, in the order of failed, written last as
    // "failed_codes" (one for each entry of failed; "failed" for any that has
    // none here). fail() adds to both.
    std::vector<std::string_view> failed_codes;

    void fail(std::string path, Error failure) {
        failed.emplace_back(std::move(path), std::move(failure.message));
        failed_codes.push_back(failure_code(failure));
    }
    void fail(std::string path, Refusal why) { fail(std::move(path), refused(why)); }
    // The failures of other, after this one's.
    void add_failures(ActionResult&& other) {
        failed.insert(failed.end(), std::make_move_iterator(other.failed.begin()),
                      std::make_move_iterator(other.failed.end()));
        failed_codes.insert(failed_codes.end(), other.failed_codes.begin(), other.failed_codes.end());
    }
};

void to_json(Json& json, const ActionProgress& progress);
void to_json(Json& json, const ActionResult& result);

// The refusal of a protected file, the entry name of folder given as path;
// nullopt when it is not protected.
using ProtectionCheck =
    std::function<std::optional<Refusal>(const os::Folder& folder, const std::string& name, const std::string& path)>;

// The check that every action makes of the entry it opened: the protected
// locations (the system's own files, repository stores, the person's
// folders), with the refusal.
inline ProtectionCheck protection_check(std::shared_ptr<const os::ProtectedLocations> locations) {
    return
        [locations = std::move(locations)](const os::Folder& folder, const std::string& name, const std::string& path) {
            return protection_refusal(locations->of_entry(folder, name, path));
        };
}

struct ActionOptions {
    // The person agreed that a group may lose every copy: only then does a
    // removal take an item from the list that names no kept copy.
    bool lose_every_copy = false;
    // Which files are protected, checked on the entry each action opened
    // before anything is done to it; left empty, none is.
    ProtectionCheck protection;
};

// The two removals keep a copy of every file they remove. An item from the
// list (not a bare path) goes only while one of its kept copies is, at that
// moment, a regular file, another file than this one, and unchanged against
// its own stamp (Refusal::kept_copy_gone otherwise); that is checked before
// and again after the file is moved aside. An item that names no kept copy
// fails with Refusal::no_kept_copy unless options.lose_every_copy.
//
// With compare_content the content is compared as well: an action-progress
// event labelled verifying_label comes first, and the file goes only when
// its SHA-256 equals that of such a kept copy; otherwise it stays, failed
// with Refusal::content_differs (or Refusal::content_unreadable). Each kept
// copy is read at most once per call.

// Label "Moving to Trash..."; failures read "Failed to move to trash: " + reason.
ActionResult delete_files(const std::vector<FileItem>& files, EventSink& events, std::atomic<bool>& cancel,
                          const ActionOptions& options = {});

// Label "Permanently Deleting..."; unlink; failures read "OS Error: " + the
// OS error text.
ActionResult permanently_delete_files(const std::vector<FileItem>& files, EventSink& events, std::atomic<bool>& cancel,
                                      const ActionOptions& options = {});

// Label "Moving...". A target folder that does not exist fails the whole
// action with the one pair ("", "Target directory does not exist") and no
// event. Nothing at the destination is ever replaced: a taken name moves the
// file under the first free "name (2).ext", "name (3).ext", ... (listed in
// renamed). A file
// already in the target folder stays, failed with Refusal::already_there.
// Across file systems a file is copied under no name (or a hidden temporary
// one, removed by the next move into that folder) and named only once
// complete, and a link is moved as a link. The source stays under its name
// while it is copied; it must then be unchanged (Refusal::changed_during_move
// otherwise, the copy dropped), is set aside and checked, and only then is
// the copy named and the source removed.
ActionResult move_files_to_folder(const std::vector<FileItem>& files, const std::string& target_dir, EventSink& events,
                                  std::atomic<bool>& cancel);

// Where in the target folder a moved file goes: in the folder itself (flat),
// or below it along the file's own folder path (keep_structure: /a/b/x.jpg
// goes to TARGET/a/b/x.jpg), with the folders of that path made as needed
// (with the permission bits of the folders they mirror) and never entered
// through a link. A file that already lies in the target folder or below
// it stays, failed with Refusal::already_there. The path is taken as given,
// made absolute and with "." and ".." resolved on its text.
enum class MoveLayout : unsigned char { flat, keep_structure };

ActionResult move_files_to_folder(const std::vector<FileItem>& files, const std::string& target_dir, MoveLayout layout,
                                  EventSink& events, std::atomic<bool>& cancel, const ActionOptions& options = {});

// Puts back what delete_files and move_files_to_folder put away: each item
// (label restoring_label) moves from its entry back to its path, the file
// itself (a link as a link), never a folder. Nothing is replaced: a taken
// path fails with Refusal::restore_taken and the file stays where it is. An
// entry that is gone fails with Refusal::restore_missing, one that is no
// longer what the item says (a regular file or a link of that identity,
// size and modification time, as far as the item gives them) with
// Refusal::restore_replaced, and either is left alone. Missing folders of the
// path are made again (entered without following a link, with the
// permission bits of the nearest folder that is there). From the trash, the
// restore record is removed once the file is back. Within a file system the
// entry is renamed; across file systems it is copied as a move copies
// (under no name until complete, named only once the entry proved
// unchanged), then removed. After a rename the file at the path must still
// be the entry that was checked, or it goes back to the entry's place.
ActionResult restore_files(const std::vector<RestoreItem>& items, EventSink& events, std::atomic<bool>& cancel);

// The item that restores a file of a trashed or moved list, with all the
// action saw of its entry (identity, size, modification time); nullopt when
// the action could not read the entry, which then cannot be checked.
std::optional<RestoreItem> restore_item(const PlacedFile& file, bool trashed);

// The name tried at the given attempt (1 = the name itself, 2 = "name (2).ext").
std::string numbered_name(std::string_view name, unsigned attempt);

enum class LinkMode : unsigned char { hard_link, clone };

struct LinkOptions {
    LinkMode mode = LinkMode::hard_link;
    // Which files are protected; left empty, none is.
    ProtectionCheck protection;
};

// Labels "Replacing with Hard Links..." and "Replacing with Clones...".
// Replaces each marked file by a hard link to, or a clone of, the first of
// its kept copies that is at that moment a regular file, another file than
// this one, unchanged against its stamp, on the same file system (else
// Refusal::other_file_system), not protected (hard links only: an edit
// through either path would change it; else Refusal::link_target_protected)
// and of equal content (SHA-256, always compared; else
// Refusal::link_content_differs). A protected marked file is refused with
// its protection's refusal; an item that names no kept copy with
// Refusal::no_copy_to_link.
//
// The marked file is never unlinked first, so its path always names a whole
// file with the same content: the link (or the clone, given the marked
// file's mode, owner, extended attributes and times) is made under a hidden
// temporary name in the marked file's folder; the marked file and the kept
// copy are checked once more; then the two names are swapped in one step
// (where the file system cannot, the temporary is renamed over the marked
// file); the file swapped out must still be the marked file (else it is
// swapped back: Refusal::changed_since_scan), and only then is it removed. A
// failure at any step leaves the marked file as it was and removes the
// temporary; an interrupted action leaves at most a hidden temporary named
// like a move's partial copies, which the next action in that folder
// removes. The answer gives freed.
ActionResult link_files(const std::vector<FileItem>& files, EventSink& events, std::atomic<bool>& cancel,
                        const LinkOptions& options);

}  // namespace tws
