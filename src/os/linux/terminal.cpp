/*
 * Wraps the POSIX calls about standard error and copies the command-line arguments.
 */
#include "os/terminal.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

namespace tws::os {

std::vector<std::string> program_arguments(int argc, char** argv) {
    // With argc 0 there is no program name to skip, so the range stays empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void use_binary_standard_streams() {}

bool error_stream_is_terminal() { return ::isatty(STDERR_FILENO) != 0; }

std::size_t error_stream_columns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0) {
        return size.ws_col;
    }
    return 0;
}

}  // namespace tws::os
