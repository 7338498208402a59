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
    if (!result.renamed.empty()) {
        Json renamed = Json::array();
        for (const auto& [path, name] : result.renamed) {
            renamed.push_back(Json::array({path, name}));
        }
        json["renamed"] = std::move(renamed);
    }
}

ActionResult run_file_action(std::string_view label, const std::vector<FileItem>& files, EventSink& events,
                             std::atomic<bool>& cancel, const FileOperation& operation) {
    ActionResult result;
    const auto count = static_cast<double>(files.size());
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (cancel.load()) {
            break;
        }
        const FileItem& item = files[index];
        const double progress = static_cast<double>(index) / count * 100;
        events.emit(action_progress_event, ActionProgress{progress, item.path, std::string(label)});
        const Announce announce = [&](std::string_view step) {
            events.emit(action_progress_event, ActionProgress{progress, item.path, std::string(step)});
        };
        if (auto failure = operation(item, announce)) {
            result.failed.emplace_back(item.path, std::move(*failure));
        } else {
            result.successful.push_back(item.path);
        }
    }
    events.emit(action_progress_event, ActionProgress{100, "Done", "Finished"});
    return result;
}

Status look_up(const std::string& path, FolderEntry& entry) {
    auto name = entry.folder.open_parent_of(path);
    if (!name) return name.error();
    entry.name = std::move(*name);
    return entry.folder.status_of(entry.name, entry.status);
}

bool matches(const FileStamp& stamp, const os::FileStatus& status) {
    if (stamp.empty()) return true;
    // The list only ever shows regular files: anything else in its place
    // (a link above all) is not what was shown.
    if (status.kind != os::FileKind::regular) return false;
    if (stamp.size && *stamp.size != status.size) return false;
    if (stamp.modified && *stamp.modified != os::modification_seconds(status)) return false;
    if (stamp.file_id && *stamp.file_id != os::file_id_text(status)) return false;
    if (stamp.status_changed && *stamp.status_changed != os::status_change_seconds(status)) return false;
    return true;
}

bool same_file(const os::FileStatus& a, const os::FileStatus& b) { return a.device == b.device && a.inode == b.inode; }

bool same_state(const os::FileStatus& a, const os::FileStatus& b) {
    return a.kind == b.kind && same_file(a, b) && a.size == b.size && a.modified_seconds == b.modified_seconds &&
           a.modified_nanoseconds == b.modified_nanoseconds;
}

}  // namespace tws
