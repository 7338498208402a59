#pragma once
// Typed access to a command's JSON arguments. A missing or ill-typed key is an
// argument error that names the command and the key, before any work starts.

#include "core/error.hpp"
#include "core/event_sink.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace tws {

// "invalid args `KEY` for command `COMMAND`: DETAIL"
Error argument_error(std::string_view command, std::string_view key, std::string_view detail);

Expected<std::string> string_argument(const Json& args, std::string_view command, std::string_view key);
Expected<std::vector<std::string>> string_list_argument(const Json& args, std::string_view command,
                                                        std::string_view key);

}  // namespace tws
