#pragma once
// Runs twinsweep-cli as a program, the way a person or a script does, and
// collects what it printed and how it ended.

#include "core/event_sink.hpp"

#include <string>
#include <vector>

namespace tws::test {

struct CliRun {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;

    // stderr read as JSON lines (a line that is not JSON becomes a discarded value).
    [[nodiscard]] std::vector<Json> err_lines() const;
};

// twinsweep-cli with these arguments, passed as they are (no shell in between).
CliRun run_cli(const std::vector<std::string>& args);

}  // namespace tws::test
