// twinsweep: the desktop application.

#include "host/app.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const int status = tws::run_application(args);
    // Ends at once: commands still running on pool threads are abandoned,
    // never waited for.
    static_cast<void>(std::fflush(stdout));
    static_cast<void>(std::fflush(stderr));
    std::_Exit(status);
}
