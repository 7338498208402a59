/*
 * Starts the program that the macro TWINSWEEP_CLI names, which the build has to define, waits for
 * it, and turns its stderr into one JSON value per line.
 */
#include "support/cli_run.hpp"

#include "support/platform.hpp"

#include <sstream>

namespace tws::test {

std::vector<Json> CliRun::err_lines() const {
    std::vector<Json> lines;
    std::istringstream stream(err);
    for (std::string line; std::getline(stream, line);) lines.push_back(Json::parse(line, nullptr, false));
    return lines;
}

CliRun run_cli(const std::vector<std::string>& args) {
    platform::ProgramRun run = platform::run_program(TWINSWEEP_CLI, args);
    return CliRun{run.status, std::move(run.out), std::move(run.err)};
}

}  // namespace tws::test
