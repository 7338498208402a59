#include "actions/file_action.hpp"
#include "core/error.hpp"
#include "core/path_text.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace tws {

namespace {

// Enough for any real folder; past it the path fails instead of looping on.
constexpr unsigned max_name_attempts = 10000;

std::string rename_and_copy_error(int rename_error, int copy_error) {
    return "Rename error: " + os_error_text(rename_error) + ", Copy error: " + os_error_text(copy_error);
}

// The target folder, opened once per action.
struct Target {
    os::Folder folder;
    os::FileStatus status;
    int open_error = 0;
};

// Across file systems: a link is made anew with the same target, a regular
// file is copied in full under no name and then named. Each name is claimed
// atomically, so a name taken meanwhile is never overwritten.
std::optional<std::string> copy_across(const FolderEntry& source, const Target& target, unsigned first_attempt,
                                       int rename_error) {
    const std::string_view name = source.name;
    int copy_error = EEXIST;
    if (source.status.kind == os::FileKind::link) {
        for (unsigned attempt = first_attempt; attempt <= max_name_attempts && copy_error == EEXIST; ++attempt) {
            copy_error = source.folder.copy_link(source.name, target.folder, numbered_name(name, attempt));
        }
    } else {
        os::PendingCopy copy;
        copy_error = source.folder.copy_file(source.name, source.status, target.folder, copy);
        if (copy_error == ESTALE) return std::string(changed_since_scan_message);
        if (copy_error == 0) {
            copy_error = EEXIST;
            for (unsigned attempt = first_attempt; attempt <= max_name_attempts && copy_error == EEXIST; ++attempt) {
                copy_error = copy.publish(numbered_name(name, attempt));
            }
        }
    }
    if (copy_error != 0) return rename_and_copy_error(rename_error, copy_error);
    if (const int remove_error = source.folder.remove(source.name); remove_error != 0) {
        return "Copied successfully but failed to remove original: " + os_error_text(remove_error);
    }
    return std::nullopt;
}

std::optional<std::string> move_one(const FileItem& item, const Target& target) {
    if (os::split_path(item.path).name.empty()) {
        return "Invalid file name";
    }
    if (target.open_error != 0) return rename_and_copy_error(target.open_error, target.open_error);
    FolderEntry source;
    if (const int error = look_up(item.path, source); error != 0) return rename_and_copy_error(error, error);
    if (!matches(item.stamp, source.status)) return std::string(changed_since_scan_message);
    os::FileStatus source_folder;
    if (source.folder.status(source_folder) == 0 && same_file(source_folder, target.status)) {
        return std::string(already_there_message);
    }
    int rename_error = EEXIST;
    unsigned attempt = 1;
    for (; attempt <= max_name_attempts; ++attempt) {
        rename_error = source.folder.rename_no_replace(source.name, target.folder, numbered_name(source.name, attempt));
        if (rename_error == 0) return std::nullopt;
        if (rename_error != EEXIST) break;
    }
    if (rename_error == EEXIST) return rename_and_copy_error(EEXIST, EEXIST);
    return copy_across(source, target, attempt, rename_error);
}

}  // namespace

std::string numbered_name(std::string_view name, unsigned attempt) {
    if (attempt <= 1) return std::string(name);
    const std::string number = " (" + std::to_string(attempt) + ")";
    const Extension extension = file_extension(name);
    if (!extension.present) return std::string(name) + number;
    const std::string_view stem = name.substr(0, name.size() - extension.text.size() - 1);
    return std::string(stem) + number + "." + std::string(extension.text);
}

ActionResult move_files_to_folder(const std::vector<FileItem>& files, const std::string& target_dir, EventSink& events,
                                  std::atomic<bool>& cancel) {
    cancel.store(false);
    struct stat target_info {};
    if (::stat(target_dir.c_str(), &target_info) != 0) {
        ActionResult missing;
        missing.failed.emplace_back("", "Target directory does not exist");
        return missing;
    }
    Target target;
    target.open_error = target.folder.open(target_dir);
    if (target.open_error == 0) target.open_error = target.folder.status(target.status);
    // What an interrupted earlier move left in this folder.
    if (target.open_error == 0) target.folder.remove_partial_copies();
    return run_file_action("Moving...", files, events, cancel,
                           [&](const FileItem& item, const Announce&) { return move_one(item, target); });
}

}  // namespace tws
