#pragma once
// The subcommands of twinsweep-cli. Each takes the arguments after its own
// name and returns the process exit status (0 ok, 1 failure, 2 usage error).

#include <span>
#include <string_view>

namespace tws::cli {

int run_scan_command(std::span<const std::string_view> args);
int run_invoke_command(std::span<const std::string_view> args);

}  // namespace tws::cli
