#pragma once
// The loop that the three file actions share.

#include "actions/actions.hpp"

#include <functional>
#include <optional>

namespace tws {

// Answers the failure message of one path, or nullopt when it was handled.
using PathOperation = std::function<std::optional<std::string>(const std::string& path)>;

ActionResult run_file_action(std::string_view label, const std::vector<std::string>& files, EventSink& events,
                             std::atomic<bool>& cancel, const PathOperation& operation);

}  // namespace tws
