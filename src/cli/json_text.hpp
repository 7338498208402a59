#pragma once
// JSON text in and out of the command line. Reading refuses deep nesting
// before any value is built (copying or printing a value recurses once per
// level); writing replaces invalid UTF-8 instead of throwing on it.

#include "base/error.hpp"
#include "core/event_sink.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace tws::cli {

inline constexpr std::size_t max_json_depth = 64;

// The value, or "not valid JSON" / "JSON nested too deeply (more than 64 levels)".
Expected<Json> parse_json_text(std::string_view text);

std::string to_json_text(const Json& value);

}  // namespace tws::cli
