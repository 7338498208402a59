#pragma once
// The command line's process: its arguments, its standard streams, and
// standard error as a terminal for the progress bar.

#include <cstddef>
#include <string>
#include <vector>

namespace tws::os {

// The program's arguments after its name, as UTF-8 (Windows hands main
// them in the ANSI code page; the wide command line has them all).
std::vector<std::string> program_arguments(int argc, char** argv);

// Standard output and error write bytes as they are (no CR before each LF).
void use_binary_standard_streams();

// Whether standard error is a terminal.
bool error_stream_is_terminal();

// The terminal's width in columns; 0 when it cannot be told.
std::size_t error_stream_columns();

}  // namespace tws::os
