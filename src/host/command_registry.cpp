#include "host/command_registry.hpp"

#include "actions/actions.hpp"
#include "core/arguments.hpp"
#include "queries/queries.hpp"
#include "scan/scan.hpp"

#include <array>
#include <exception>

namespace tws {

namespace {

using Handler = std::function<Expected<Json>(const Json& args, CommandContext& context)>;

// A failure of the work as a whole (not of one file) rejects the call with a
// text instead of ending the process.
Command guarded(std::string name, CommandMode mode, Handler handler) {
    Handler run = [name, handler = std::move(handler)](const Json& args, CommandContext& context) -> Expected<Json> {
        try {
            return handler(args, context);
        } catch (const std::exception& failure) {
            return Error{"command " + name + " failed: " + failure.what()};
        }
    };
    return Command{std::move(name), mode, std::move(run)};
}

template <typename T>
Json json_or_null(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Handler file_action(std::string_view name,
                    ActionResult (*action)(const std::vector<std::string>&, EventSink&, std::atomic<bool>&)) {
    return [name, action](const Json& args, CommandContext& context) -> Expected<Json> {
        auto files = string_list_argument(args, name, "files");
        if (!files) return files.error();
        if (context.arguments_only) return Json(nullptr);
        // Held here so the flag outlives the call whatever happens to the state.
        const CancelFlag flag = context.state.cancel_flag;
        return Json(action(*files, context.events, *flag));
    };
}

std::array<Command, 10> make_registry() {
    using enum CommandMode;
    return {
        guarded("scan_duplicates", background,
                [](const Json& args, CommandContext& context) -> Expected<Json> {
                    auto request = parse_scan_request(args);
                    if (!request) return request.error();
                    if (context.arguments_only) return Json(nullptr);
                    return Json(run_scan(*request, context.events));
                }),
        guarded("cancel_action", inline_call,
                [](const Json&, CommandContext& context) -> Expected<Json> {
                    if (context.arguments_only) return Json(nullptr);
                    context.state.cancel_flag->store(true);
                    return Json(nullptr);
                }),
        guarded("delete_files", background, file_action("delete_files", &delete_files)),
        guarded("permanently_delete_files", background,
                file_action("permanently_delete_files", &permanently_delete_files)),
        guarded("move_files_to_folder", background,
                [](const Json& args, CommandContext& context) -> Expected<Json> {
                    constexpr std::string_view name = "move_files_to_folder";
                    auto files = string_list_argument(args, name, "files");
                    if (!files) return files.error();
                    auto target_dir = string_argument(args, name, "targetDir");
                    if (!target_dir) return target_dir.error();
                    if (context.arguments_only) return Json(nullptr);
                    const CancelFlag flag = context.state.cancel_flag;
                    return Json(move_files_to_folder(*files, *target_dir, context.events, *flag));
                }),
        guarded("get_path_info", background,
                [](const Json& args, CommandContext& context) -> Expected<Json> {
                    auto path = string_argument(args, "get_path_info", "path");
                    if (!path) return path.error();
                    if (context.arguments_only) return Json(nullptr);
                    const CancelFlag cancelled = context.call_cancelled;
                    auto info = get_path_info(*path, *cancelled);
                    if (!info) return info.error();
                    return json_or_null(*info);
                }),
        guarded("get_system_drives", inline_call,
                [](const Json&, CommandContext& context) -> Expected<Json> {
                    if (context.arguments_only) return Json(nullptr);
                    return Json(get_system_drives());
                }),
        guarded("get_home_dir", inline_call,
                [](const Json&, CommandContext& context) -> Expected<Json> {
                    if (context.arguments_only) return Json(nullptr);
                    auto home = get_home_dir();
                    if (!home) return home.error();
                    return Json(*home);
                }),
        guarded("get_system_icon", background,
                [](const Json& args, CommandContext& context) -> Expected<Json> {
                    auto path = string_argument(args, "get_system_icon", "path");
                    if (!path) return path.error();
                    if (context.arguments_only) return Json(nullptr);
                    return json_or_null(get_system_icon(*path));
                }),
        guarded("open_url", background,
                [](const Json& args, CommandContext& context) -> Expected<Json> {
                    auto url = string_argument(args, "open_url", "url");
                    if (!url) return url.error();
                    const Status opened = context.arguments_only ? check_url_to_open(*url) : open_url(*url);
                    if (!opened) return opened.error();
                    return Json(nullptr);
                }),
    };
}

}  // namespace

std::span<const Command> commands() {
    static const std::array<Command, 10> registry = make_registry();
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

std::string command_not_found_text(std::string_view name) { return "command " + std::string(name) + " not found"; }

Expected<Json> invoke_command(std::string_view name, const Json& args, CommandContext& context) {
    const Command* command = find_command(name);
    if (command == nullptr) {
        return Error{command_not_found_text(name)};
    }
    return command->run(args, context);
}

}  // namespace tws
