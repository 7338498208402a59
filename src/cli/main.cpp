// twinsweep-cli: the engine and the application's commands without a window.

#include "cli/cli.hpp"
#include "core/version.hpp"
#include "os/terminal.hpp"

#include <iostream>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view usage_text =
    "usage: twinsweep-cli scan [--deep] [--top] [--ext LIST] [--min-size N] [--exclude PATH]... [--skip-hidden]\n"
    "                          [--json] [--events] PATH...\n"
    "       twinsweep-cli invoke NAME [JSON]\n"
    "       twinsweep-cli --version\n";

}  // namespace

int main(int argc, char** argv) {
    // Comes ahead of the first output, so nothing this function prints goes out before the streams
    // are switched.
    tws::os::use_binary_standard_streams();
    const std::vector<std::string> arguments = tws::os::program_arguments(argc, argv);
    // These are views into the strings of arguments, and so is rest below; arguments has to stay
    // alive and unchanged until the chosen command returns.
    std::vector<std::string_view> args(arguments.begin(), arguments.end());
    if (args.empty()) {
        std::cerr << usage_text;
        return 2;
    }
    const std::string_view command = args.front();
    // The empty case has returned above, so size() - 1 cannot wrap. With "scan" as the sole
    // argument, rest is empty and the command itself reports the missing path.
    const std::span<const std::string_view> rest(args.data() + 1, args.size() - 1);
    if (command == "--version") {
        std::cout << tws::app_version << "\n";
        return 0;
    }
    if (command == "--help" || command == "-h") {
        std::cout << usage_text;
        return 0;
    }
    if (command == "scan") {
        return tws::cli::run_scan_command(rest);
    }
    if (command == "invoke") {
        return tws::cli::run_invoke_command(rest);
    }
    std::cerr << "twinsweep-cli: unknown command '" << command << "'\n" << usage_text;
    return 2;
}
