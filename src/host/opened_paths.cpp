/*
 * Sorts what a start was asked to open into two JSON lists, by asking the system what each path
 * is.
 */
#include "host/opened_paths.hpp"

#include "core/path_text.hpp"
#include "os/file_status.hpp"

namespace tws {

Json open_paths_payload(const shell::OpenedTargets& targets) {
    Json paths = Json::array();
    Json unusable = Json::array();
    for (const std::string& path : targets.paths) {
        const auto status = os::status_of(path);
        // A failed status query counts as unusable, so a missing path is still reported.
        const bool listable = status && (status->kind == os::FileKind::folder || status->kind == os::FileKind::regular);
        (listable ? paths : unusable).push_back(path_text(path));
    }
    for (const std::string& other : targets.others) {
        unusable.push_back(path_text(other));
    }
    Json payload;
    payload["paths"] = std::move(paths);
    payload["unusable"] = std::move(unusable);
    return payload;
}

}  // namespace tws
