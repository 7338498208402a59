#pragma once
// The three file actions: to the trash, permanent deletion, move to a folder.
// Each works through its list one path at a time on the calling thread, sends
// "action-progress" before every path and a closing event at the end, and
// answers which paths were handled and which failed (with a message). One
// failed path never stops the others.
//
// Cancellation: each action clears the flag when it starts and reads it before
// every path; once set, the remaining paths are left untouched.

#include "core/event_sink.hpp"

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tws {

inline constexpr std::string_view action_progress_event = "action-progress";

struct ActionProgress {
    double progress = 0;       // percentage of the list already handled
    std::string current_file;  // the path about to be handled; "Done" at the end
    std::string action;        // the action's label; "Finished" at the end
};

struct ActionResult {
    std::vector<std::string> successful;                      // paths as they were given
    std::vector<std::pair<std::string, std::string>> failed;  // path and message
};

void to_json(Json& json, const ActionProgress& progress);
void to_json(Json& json, const ActionResult& result);

// Label "Moving to Trash..."; failures read "Failed to move to trash: " + reason.
ActionResult delete_files(const std::vector<std::string>& files, EventSink& events, std::atomic<bool>& cancel);

// Label "Permanently Deleting..."; unlink, so a folder fails; failures read
// "OS Error: " + the OS error text.
ActionResult permanently_delete_files(const std::vector<std::string>& files, EventSink& events,
                                      std::atomic<bool>& cancel);

// Label "Moving...". A target folder that does not exist fails the whole
// action with the one pair ("", "Target directory does not exist") and no
// event. Nothing at the destination is ever replaced: a taken name moves the
// file under the first free "name (2).ext", "name (3).ext", ...
ActionResult move_files_to_folder(const std::vector<std::string>& files, const std::string& target_dir,
                                  EventSink& events, std::atomic<bool>& cancel);

// The name tried at the given attempt (1 = the name itself, 2 = "name (2).ext").
std::string numbered_name(std::string_view name, unsigned attempt);

}  // namespace tws
