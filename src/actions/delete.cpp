#include "actions/file_action.hpp"
#include "core/error.hpp"
#include "os/file_operations.hpp"
#include "os/trash.hpp"

namespace tws {

ActionResult delete_files(const std::vector<std::string>& files, EventSink& events, std::atomic<bool>& cancel) {
    cancel.store(false);
    return run_file_action("Moving to Trash...", files, events, cancel,
                           [](const std::string& path) -> std::optional<std::string> {
                               const Status trashed = os::move_to_trash(path);
                               if (trashed) return std::nullopt;
                               return "Failed to move to trash: " + trashed.error().message;
                           });
}

ActionResult permanently_delete_files(const std::vector<std::string>& files, EventSink& events,
                                      std::atomic<bool>& cancel) {
    cancel.store(false);
    return run_file_action("Permanently Deleting...", files, events, cancel,
                           [](const std::string& path) -> std::optional<std::string> {
                               const int error = os::remove_file(path);
                               if (error == 0) return std::nullopt;
                               return "OS Error: " + os_error_text(error);
                           });
}

}  // namespace tws
