#pragma once
// What a start of the application was asked to open (its command line, or a
// later start's), as the page receives it: the folders and files to list as
// if dropped on the window, and the rest to report.

#include "shell/app.hpp"

#include <string_view>

namespace tws {

inline constexpr std::string_view open_paths_event = "open-paths";

// {"paths": [...], "unusable": [...]}, both as path text: `paths` the
// folders and files (links followed), in their order; `unusable` what is
// neither (missing, a device, a pipe, a place that is no local path).
Json open_paths_payload(const shell::OpenedTargets& targets);

}  // namespace tws
