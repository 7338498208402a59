#pragma once
// Start-up of the desktop application.

#include "shell/app.hpp"

#include <span>
#include <string_view>

namespace tws {

// Hands a command call to the registry: inline commands run at once on the
// main loop, background ones on the shell's pool. Events that the command
// emits carry the call's id.
void dispatch_command(shell::App& app, shell::Invocation call, shell::Responder respond);

// Builds and runs the application until its last window closes. Returns the
// process exit status; start-up failures are printed to stderr.
int run_application(std::span<const std::string_view> args);

}  // namespace tws
