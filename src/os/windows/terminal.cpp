/*
 * Connects the program to its command line and standard streams: arguments as narrow strings,
 * output without newline translation, and whether and how wide standard error is a console.
 */
#include "os/terminal.hpp"

#include "os/windows/wide.hpp"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

namespace tws::os {

// Parses the process's own UTF-16 command line, because argv may have lost characters outside the
// code page. The program's name is skipped, and a failed parse gives an empty list.
std::vector<std::string> program_arguments(int /*argc*/, char** /*argv*/) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i) arguments.push_back(windows::narrow(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

void use_binary_standard_streams() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

bool error_stream_is_terminal() {
    DWORD mode = 0;
    // The call fails for a file or a pipe, which is what tells them from a console.
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::size_t error_stream_columns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
    // Measures the visible window, not the wider scroll buffer. Both edges are inclusive, so 0 to
    // 119 makes 120 columns.
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

}  // namespace tws::os
