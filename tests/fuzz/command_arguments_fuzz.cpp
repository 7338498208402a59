// The arguments of every backend command, read from JSON text as
// twinsweep-cli reads them, then checked by each command of the registry in
// its arguments-only mode: nothing on disk is read, changed or opened.

#include "cli/json_text.hpp"
#include "host/command_registry.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto args = tws::cli::parse_json_text(text);
    if (!args) {
        return 0;
    }
    tws::NullEventSink events;
    tws::AppState state;
    tws::CommandContext context{events, state};
    context.arguments_only = true;
    for (const tws::Command& command : tws::commands()) {
        static_cast<void>(command.run(*args, context));
    }
    return 0;
}
