#include "actions/file_action.hpp"

namespace tws {

void to_json(Json& json, const ActionProgress& progress) {
    json = Json::object();
    json["progress"] = progress.progress;
    json["current_file"] = progress.current_file;
    json["action"] = progress.action;
}

void to_json(Json& json, const ActionResult& result) {
    json = Json::object();
    json["successful"] = result.successful;
    Json failed = Json::array();
    for (const auto& [path, message] : result.failed) {
        failed.push_back(Json::array({path, message}));
    }
    json["failed"] = std::move(failed);
}

ActionResult run_file_action(std::string_view label, const std::vector<std::string>& files, EventSink& events,
                             std::atomic<bool>& cancel, const PathOperation& operation) {
    ActionResult result;
    const auto count = static_cast<double>(files.size());
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (cancel.load()) {
            break;
        }
        const std::string& path = files[index];
        events.emit(action_progress_event,
                    ActionProgress{static_cast<double>(index) / count * 100, path, std::string(label)});
        if (auto failure = operation(path)) {
            result.failed.emplace_back(path, std::move(*failure));
        } else {
            result.successful.push_back(path);
        }
    }
    events.emit(action_progress_event, ActionProgress{100, "Done", "Finished"});
    return result;
}

}  // namespace tws
