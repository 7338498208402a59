#pragma once
// The three file actions: to the trash, permanent deletion, move to a folder.
// Each works through its list one path at a time on the calling thread, sends
// "action-progress" before every path and a closing event at the end, and
// answers which paths were handled and which failed (with a message). One
// failed path never stops the others.
//
// Cancellation: each action clears the flag when it starts and reads it before
// every path; once set, the remaining paths are left untouched.
//
// Each path is looked up once: its folder is opened (links in it followed)
// and everything after acts relative to that folder, on the last component
// itself, never on a link's target. An item that carries a stamp is touched
// only while the entry still matches it (a regular file of that size,
// modification time and identity); otherwise it fails with
// changed_since_scan_message.

#include "core/arguments.hpp"
#include "core/event_sink.hpp"
#include "os/protected_locations.hpp"

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tws {

inline constexpr std::string_view action_progress_event = "action-progress";
inline constexpr std::string_view verifying_label = "Verifying contents...";
inline constexpr std::string_view changed_since_scan_message = "changed since the scan";
inline constexpr std::string_view content_differs_message = "not removed: its content differs from the copy you keep";
inline constexpr std::string_view unreadable_content_message = "not removed: its content could not be read";
inline constexpr std::string_view already_there_message = "already in the destination folder";
inline constexpr std::string_view folder_not_made_message = "Could not create the destination folder: ";
// The refusals of any action on a protected file (os/protected_locations.hpp).
inline constexpr std::string_view protected_system_message = "protected: part of the operating system";
inline constexpr std::string_view protected_repository_message = "protected: inside a version-control repository";
inline constexpr std::string_view protected_chosen_message = "protected: in a folder you protect";

// The refusal for a file protected for this reason; empty when it is not protected.
inline std::string_view protection_refusal(os::Protection protection) {
    switch (protection) {
        case os::Protection::system:
        case os::Protection::package:
            return protected_system_message;
        case os::Protection::repository:
            return protected_repository_message;
        case os::Protection::chosen:
            return protected_chosen_message;
        case os::Protection::none:
            break;
    }
    return {};
}

struct ActionProgress {
    double progress = 0;       // percentage of the list already handled
    std::string current_file;  // the path about to be handled; "Done" at the end
    std::string action;        // the action's label; "Finished" at the end
};

struct ActionResult {
    std::vector<std::string> successful;                      // paths as they were given
    std::vector<std::pair<std::string, std::string>> failed;  // path and message
    // Moves only: a moved path and the name it took where its own was taken.
    // Written to JSON only when not empty, so other answers keep their shape.
    std::vector<std::pair<std::string, std::string>> renamed;
};

void to_json(Json& json, const ActionProgress& progress);
void to_json(Json& json, const ActionResult& result);

// The two removals check the content of an item that lists kept copies: an
// action-progress event labelled verifying_label comes first, and the file
// goes only when its SHA-256 equals that of a kept copy that is a regular
// file, another file than this one, and unchanged against its own stamp;
// otherwise it stays, failed with content_differs_message (or
// unreadable_content_message). Each kept copy is read at most once per call.

// Label "Moving to Trash..."; failures read "Failed to move to trash: " + reason.
ActionResult delete_files(const std::vector<FileItem>& files, EventSink& events, std::atomic<bool>& cancel);

// Label "Permanently Deleting..."; unlink, so a folder fails; failures read
// "OS Error: " + the OS error text.
ActionResult permanently_delete_files(const std::vector<FileItem>& files, EventSink& events, std::atomic<bool>& cancel);

// Label "Moving...". A target folder that does not exist fails the whole
// action with the one pair ("", "Target directory does not exist") and no
// event. Nothing at the destination is ever replaced: a taken name moves the
// file under the first free "name (2).ext", "name (3).ext", ... (listed in
// renamed). A file
// already in the target folder stays, failed with already_there_message.
// Across file systems a file is copied under no name (or a hidden temporary
// one, removed by the next move into that folder) and named only once
// complete, and a link is moved as a link.
ActionResult move_files_to_folder(const std::vector<FileItem>& files, const std::string& target_dir, EventSink& events,
                                  std::atomic<bool>& cancel);

// Where in the target folder a moved file goes: in the folder itself (flat),
// or below it along the file's own folder path (keep_structure: /a/b/x.jpg
// goes to TARGET/a/b/x.jpg), with the folders of that path made as needed
// (with the permission bits of the folders they mirror) and never entered
// through a link. A file that already lies in the target folder or below
// it stays, failed with already_there_message. The path is taken as given,
// made absolute and with "." and ".." resolved on its text.
enum class MoveLayout : unsigned char { flat, keep_structure };

ActionResult move_files_to_folder(const std::vector<FileItem>& files, const std::string& target_dir, MoveLayout layout,
                                  EventSink& events, std::atomic<bool>& cancel);

// The name tried at the given attempt (1 = the name itself, 2 = "name (2).ext").
std::string numbered_name(std::string_view name, unsigned attempt);

}  // namespace tws
