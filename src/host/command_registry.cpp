#include "host/command_registry.hpp"

#include <array>

namespace tws {

std::span<const Command> commands() {
    static const std::array<Command, 0> registry{};
    return registry;
}

const Command* find_command(std::string_view name) {
    for (const Command& command : commands()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

std::string command_not_found_text(std::string_view name) {
    return "command " + std::string(name) + " not found";
}

Expected<Json> invoke_command(std::string_view name, const Json& args, CommandContext& context) {
    const Command* command = find_command(name);
    if (command == nullptr) {
        return Error{command_not_found_text(name)};
    }
    return command->run(args, context);
}

}  // namespace tws
