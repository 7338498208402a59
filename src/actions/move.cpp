#include "actions/file_action.hpp"
#include "core/error.hpp"
#include "core/path_text.hpp"
#include "os/file_operations.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace tws {

namespace {

// Enough for any real folder; past it the path fails instead of looping on.
constexpr unsigned max_name_attempts = 10000;

// The last component that a move can carry over: none for "/", "." or a path
// ending in "..". Trailing slashes are not a component.
std::string_view movable_name(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::string_view name = file_name(path);
    if (name == "." || name == "..") return {};
    return name;
}

std::optional<std::string> move_one(const std::string& source, const std::string& target_dir) {
    const std::string_view name = movable_name(source);
    if (name.empty()) {
        return "Invalid file name";
    }
    int rename_error = EEXIST;
    int copy_error = EEXIST;
    // Each attempt claims its name atomically (rename without replace, copy
    // created exclusively), so a name taken meanwhile is never overwritten.
    for (unsigned attempt = 1; attempt <= max_name_attempts; ++attempt) {
        const std::string destination = join_path(target_dir, numbered_name(name, attempt));
        rename_error = os::rename_no_replace(source, destination);
        if (rename_error == 0) return std::nullopt;
        if (rename_error == EEXIST) continue;
        copy_error = os::copy_file_exclusive(source, destination);
        if (copy_error == EEXIST) continue;
        if (copy_error != 0) break;
        if (const int remove_error = os::remove_file(source); remove_error != 0) {
            return "Copied successfully but failed to remove original: " + os_error_text(remove_error);
        }
        return std::nullopt;
    }
    return "Rename error: " + os_error_text(rename_error) + ", Copy error: " + os_error_text(copy_error);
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

ActionResult move_files_to_folder(const std::vector<std::string>& files, const std::string& target_dir,
                                  EventSink& events, std::atomic<bool>& cancel) {
    cancel.store(false);
    struct stat target {};
    if (::stat(target_dir.c_str(), &target) != 0) {
        ActionResult missing;
        missing.failed.emplace_back("", "Target directory does not exist");
        return missing;
    }
    return run_file_action("Moving...", files, events, cancel,
                           [&](const std::string& source) { return move_one(source, target_dir); });
}

}  // namespace tws
