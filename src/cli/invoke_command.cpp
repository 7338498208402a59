#include "cli/cli.hpp"

#include <iostream>

namespace tws::cli {

int run_invoke_command(std::span<const std::string_view> /*args*/) {
    std::cerr << "twinsweep-cli invoke: not built yet\n";
    return 1;
}

}  // namespace tws::cli
