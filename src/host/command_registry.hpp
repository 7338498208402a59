#pragma once
// The fixed set of backend commands, by name. The desktop shell and
// twinsweep-cli dispatch into the same registry.
//
// A command takes a JSON object of arguments (camelCase keys; keys it does not
// declare are ignored) and answers JSON or an error text. Each command is
// described once: its name, its mode, a typed argument struct with the
// function that reads it from JSON, and the handler that takes that struct.
// Reading the arguments is a step of its own, which does nothing on disk, so
// the arguments can be checked without any risk of acting on them.
//
// Inline commands run on the caller's thread; background commands are meant
// to run on a worker thread, which the caller provides (the shell's pool, or
// the CLI's own thread).

#include "base/error.hpp"
#include "core/event_sink.hpp"
#include "host/app_state.hpp"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tws {

enum class CommandMode { inline_call, background };

struct CommandContext {
    EventSink& events;
    AppState& state;
    // This call's own flag: the caller sets it once nobody waits for the
    // answer any more, and long queries stop early.
    CancelFlag call_cancelled = make_cancel_flag();
};

struct Command {
    std::string name;
    CommandMode mode = CommandMode::inline_call;
    // Reads and checks the arguments only (argument errors name the command
    // and the key): nothing is read, changed or opened.
    std::function<Status(const Json& args)> check;
    // Reads the arguments the same way, then does the work.
    std::function<Expected<Json>(const Json& args, CommandContext& context)> run;
};

// The commands of the application, in a fixed order.
std::span<const Command> commands();

// The command of that exact name, or nullptr.
const Command* find_command(std::string_view name);

// "command NAME not found"
std::string command_not_found_text(std::string_view name);

// Runs a command by name on the calling thread, whatever its mode.
Expected<Json> invoke_command(std::string_view name, const Json& args, CommandContext& context);

}  // namespace tws
