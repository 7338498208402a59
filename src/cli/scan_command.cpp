#include "cli/cli.hpp"

#include <iostream>

namespace tws::cli {

int run_scan_command(std::span<const std::string_view> /*args*/) {
    std::cerr << "twinsweep-cli scan: not built yet\n";
    return 1;
}

}  // namespace tws::cli
