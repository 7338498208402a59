/*
 * Runs a list of files through an operation one at a time, reporting progress and sorting the
 * outcomes, and supplies the steps such an operation takes on a single file. The FolderEntry
 * filled by look_up carries a file through the rest: admit and protection_refusal_of judge it,
 * set_aside renames it, and still_there compares what lies under the new name with the status read
 * at the start. When a later check fails, put_back undoes the move and extends the error with the
 * file's whereabouts. The to_json functions turn progress and results into what is sent out.
 */
#include "actions/file_action.hpp"

#include "core/path_text.hpp"
#include "core/system.hpp"
#include "os/partial_copy_name.hpp"

namespace tws {

namespace {

// Enough for any real folder; past it the name is given up.
constexpr unsigned max_free_name_attempts = 1000;
constexpr unsigned max_held_name_attempts = 100;

bool ends_in_separator(std::string_view path) {
    // The length test leaves a bare root out: if root_length counts 1 for "/", then 1 > 1 is
    // false, while "/a/" passes with 3 > 1. It also keeps back() from being called on an empty
    // path.
    return path.size() > system::root_length(path) && system::is_separator(path.back());
}

}  // namespace

void to_json(Json& json, const ActionProgress& progress) {
    json = Json::object();
    json["progress"] = progress.progress;
    json["current_file"] = progress.current_file;
    json["action"] = progress.action;
}

// The keys successful, failed and failed_codes are written for every result; the others appear
// only when they have something to tell, so a reader must take a missing key as an empty list or
// an unset value.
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
    if (!result.moved.empty()) {
        Json moved = Json::array();
        for (const PlacedFile& file : result.moved) moved.push_back(Json::array({file.path, file.entry}));
        json["moved"] = std::move(moved);
    }
    if (!result.trashed.empty()) {
        Json trashed = Json::array();
        for (const PlacedFile& file : result.trashed) {
            Json entry = Json::object();
            entry["path"] = file.entry;
            entry["device"] = file.status.device;
            entry["inode"] = file.status.inode;
            // A freed inode number is soon given to a new file: these tell
            // the file the action left from one that took its place.
            entry["size"] = file.status.size;
            entry["modified"] = os::modification_seconds(file.status);
            trashed.push_back(Json::array({file.path, std::move(entry)}));
        }
        json["trashed"] = std::move(trashed);
    }
    if (result.freed) json["freed"] = *result.freed;
    // Runs parallel to failed: code i belongs to failure i. Where fewer codes than failures were
    // recorded, the rest get the general code, so three failures with one code give that code and
    // then the general one twice.
    Json codes = Json::array();
    for (std::size_t i = 0; i < result.failed.size(); ++i) {
        const std::string_view code =
            i < result.failed_codes.size() ? result.failed_codes[i] : refusal_code(Refusal::failed);
        codes.push_back(std::string(code));
    }
    json["failed_codes"] = std::move(codes);
}

// The cancel flag is looked at only between items, so an operation that has begun runs to its end.
// Items not reached appear neither as successful nor as failed.
ActionResult run_action_loop(std::string_view label, std::size_t count, const PathAt& path_at, EventSink& events,
                             std::atomic<bool>& cancel, const ItemOperation& operation) {
    ActionResult result;
    const auto total = static_cast<double>(count);
    for (std::size_t index = 0; index < count; ++index) {
        if (cancel.load()) {
            break;
        }
        // This reference is used until the item is done, so path_at must return a string that
        // outlives the call, not a temporary.
        const std::string& path = path_at(index);
        // Counts the items finished before this one: of four items, the first reports 0 and the
        // last 75. With no items the loop body never runs, so nothing is divided by zero.
        const double progress = static_cast<double>(index) / total * 100;
        events.emit(action_progress_event, ActionProgress{progress, path, std::string(label)});
        // Captures this round's path and progress by reference: an operation may call it while it
        // runs but must not store it.
        const Announce announce = [&](std::string_view step) {
            events.emit(action_progress_event, ActionProgress{progress, path, std::string(step)});
        };
        // A failure is recorded and the loop goes on to the next item.
        if (Status handled = operation(index, announce); !handled) {
            result.fail(path, handled.error());
        } else {
            result.successful.push_back(path);
        }
    }
    // Also sent after a cancel and for an empty list, so it marks the end of the loop and not that
    // every item was handled.
    events.emit(action_progress_event, ActionProgress{100, "Done", "Finished"});
    return result;
}

ActionResult run_file_action(std::string_view label, const std::vector<FileItem>& files, EventSink& events,
                             std::atomic<bool>& cancel, const FileOperation& operation) {
    // The lambda's return type is spelled out because a deduced one would copy the path, leaving
    // PathAt with a reference to a dead temporary.
    return run_action_loop(
        label, files.size(), [&](std::size_t index) -> const std::string& { return files[index].path; }, events, cancel,
        [&](std::size_t index, const Announce& announce) { return operation(files[index], announce); });
}

// The status is read through the folder just opened, so the later steps work on that same folder.
// After a failure the entry may be half filled and must not be used.
Status look_up(const std::string& path, FolderEntry& entry) {
    auto name = entry.folder.open_parent_of(path);
    if (!name) return name.error();
    entry.name = std::move(*name);
    return entry.folder.status_of(entry.name, entry.status);
}

Status admit(const FileItem& item, const os::FileStatus& status) {
    // "file/" names a folder: the system refuses it for a file, and so does
    // every action, rather than acting on "file".
    if (ends_in_separator(item.path)) return refused(Refusal::not_a_file);
    // The list only shows regular files: anything else in a listed file's
    // place (a link, a folder) came after the scan.
    if (!item.bare) {
        // The kind is tested here as well because matches accepts an empty stamp without looking
        // at it. This has to run before set_aside, whose rename moves the status-change time a
        // stamp may hold.
        if (status.kind == os::FileKind::regular && matches(item.stamp, status)) return Ok{};
        return refused(Refusal::changed_since_scan);
    }
    if (status.kind == os::FileKind::regular || status.kind == os::FileKind::link) return Ok{};
    return refused(Refusal::not_a_file);
}

Status protection_refusal_of(const ActionOptions& options, const FolderEntry& entry, const std::string& path) {
    if (!options.protection) return Ok{};
    // The callback answers with a refusal only for a protected entry; no answer lets the action go
    // on.
    if (const auto refusal = options.protection(entry.folder, entry.name, path)) return refused(*refusal);
    return Ok{};
}

bool matches(const FileStamp& stamp, const os::FileStatus& status) {
    if (stamp.empty()) return true;
    // The list only ever shows regular files: anything else in its place
    // (a link above all) is not what was shown.
    if (status.kind != os::FileKind::regular) return false;
    // Only the fields the stamp carries are compared: a stamp holding just a size of 10 accepts
    // any regular file of 10 bytes.
    if (stamp.size && *stamp.size != status.size) return false;
    if (stamp.modified && *stamp.modified != os::modification_seconds(status)) return false;
    if (stamp.file_id && *stamp.file_id != os::file_id_text(status)) return false;
    if (stamp.status_changed && *stamp.status_changed != os::status_change_seconds(status)) return false;
    return true;
}

// The values must stay in the order of FileStamp's fields. They come from the same conversions
// that matches uses, so the two must change together.
FileStamp stamp_of(const os::FileStatus& status) {
    return FileStamp{status.size, os::modification_seconds(status), os::file_id_text(status),
                     os::status_change_seconds(status)};
}

// An inode number is unique only within one file system, hence the device beside it.
bool same_file(const os::FileStatus& a, const os::FileStatus& b) { return a.device == b.device && a.inode == b.inode; }

bool same_state(const os::FileStatus& a, const os::FileStatus& b) {
    return a.kind == b.kind && same_file(a, b) && a.size == b.size && a.modified_seconds == b.modified_seconds &&
           a.modified_nanoseconds == b.modified_nanoseconds;
}

bool untouched(const os::FileStatus& a, const os::FileStatus& b) {
    return same_state(a, b) && a.changed_seconds == b.changed_seconds && a.changed_nanoseconds == b.changed_nanoseconds;
}

// A lookup that fails counts as not there, so a caller puts the file back rather than going on
// without knowing.
bool still_there(const os::Folder& folder, const std::string& name, const os::FileStatus& seen) {
    os::FileStatus now;
    return folder.status_of(name, now) && same_state(now, seen);
}

// The entry keeps its original name, which put_back needs later; the caller must hold on to the
// returned one, as nothing else records where the file went.
Expected<std::string> set_aside(const FolderEntry& entry) {
    Status renamed = Error{};
    for (unsigned attempt = 0; attempt < max_held_name_attempts; ++attempt) {
        std::string held = os::random_held_name();
        renamed = entry.folder.rename_no_replace(entry.name, entry.folder, held);
        if (renamed) return held;
        // Only a taken name is worth another random try; any other error would meet the next name
        // too and is returned as it is. If every attempt finds its name taken, the last such error
        // is returned.
        if (!renamed.error().is(ErrorCondition::name_taken)) break;
    }
    return renamed.error();
}

// Relies on move_back failing with name_taken, and not replacing anything, when a name is in use:
// that is what moves the loop to the next name.
Error put_back(const MoveBack& move_back, std::string_view where_now, const FolderEntry& entry, const std::string& path,
               Error reason) {
    for (unsigned attempt = 1; attempt <= max_free_name_attempts; ++attempt) {
        const std::string name = numbered_name(entry.name, attempt);
        const Status back = move_back(name);
        if (back) {
            // Attempt 1 is the entry's own name, so the file is back where it was and the reason
            // needs no addition.
            if (attempt == 1) return reason;
            reason.message +=
                "; its name was taken meanwhile, so it is now " + path_text(join_path(split_path(path).folder, name));
            return reason;
        }
        // Another name would not help against any other error, so the file stays where it is and
        // the message says where.
        if (!back.error().is(ErrorCondition::name_taken)) {
            reason.message +=
                "; it could not be put back (" + back.error().message + ") and is now " + std::string(where_now);
            return reason;
        }
    }
    reason.message += "; no free name was left to put it back under, so it is now " + std::string(where_now);
    return reason;
}

Error put_back(const os::Folder& from, const std::string& from_name, const FolderEntry& entry, const std::string& path,
               Error reason) {
    // The place is taken from the folder's current path before the first attempt, so a failure can
    // name it. from and entry.folder may be the same folder, as they are for a file that was set
    // aside.
    return put_back([&](const std::string& name) { return from.rename_no_replace(from_name, entry.folder, name); },
                    path_text(join_path(from.current_path(), from_name)), entry, path, std::move(reason));
}

}  // namespace tws
