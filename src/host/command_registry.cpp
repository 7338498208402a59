#include "host/command_registry.hpp"

#include "actions/actions.hpp"
#include "core/arguments.hpp"
#include "os/desktop.hpp"
#include "os/protected_locations.hpp"
#include "queries/queries.hpp"
#include "queries/thumbnail.hpp"
#include "scan/scan.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

namespace tws {

namespace {

// One command as written down: its typed arguments, how they are read from
// JSON, and what is done with them. parse must not touch the disk.
template <typename Args>
struct CommandDescription {
    std::string_view name;
    CommandMode mode{};
    Expected<Args> (*parse)(const Json& args, std::string_view command);
    Expected<Json> (*handle)(const Args& args, CommandContext& context);
};

// What an exception's error code means to the callers above, by the portable
// conditions the standard library compares it with (a filesystem_error's
// code is in the generic category on one platform, the system's on another).
ErrorCondition condition_of_code(const std::error_code& code) {
    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted) {
        return ErrorCondition::permission_denied;
    }
    if (code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory) {
        return ErrorCondition::not_found;
    }
    if (code == std::errc::file_exists) return ErrorCondition::name_taken;
    if (code == std::errc::cross_device_link) return ErrorCondition::other_file_system;
    if (code == std::errc::too_many_symbolic_link_levels) return ErrorCondition::is_link;
    if (code == std::errc::too_many_links) return ErrorCondition::too_many_links;
    if (code == std::errc::operation_not_supported) return ErrorCondition::not_supported;
    return ErrorCondition::other;
}

// The exception in flight as an Error, its kind kept: memory that ran out
// says so, and a system's failure keeps its code and condition (and the
// path, where the file system names one). Called from a catch block only.
Error error_of_current_exception(std::string_view name) {
    const std::string failed = "command " + std::string(name) + " failed: ";
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return Error{failed + "out of memory"};
    } catch (const std::filesystem::filesystem_error& failure) {
        const std::u8string path = failure.path1().u8string();
        return Error{failed + failure.what(), condition_of_code(failure.code()), failure.code().value(),
                     std::string(path.begin(), path.end())};
    } catch (const std::system_error& failure) {
        return Error{failed + failure.what(), condition_of_code(failure.code()), failure.code().value()};
    } catch (const std::exception& failure) {
        return Error{failed + failure.what()};
    } catch (...) {
        return Error{failed + "an exception of an unknown kind"};
    }
}

// A failure of the work as a whole (not of one file) rejects the call with
// an Error instead of ending the process. This is the one place where an
// exception of a command is caught: every caller of a command gets an Error.
template <typename Function>
auto guarded(std::string_view name, Function&& function) -> decltype(function()) {
    try {
        return function();
    } catch (...) {
        return error_of_current_exception(name);
    }
}

template <typename Args>
Command command_from(const CommandDescription<Args>& description) {
    // Plain copies, not a structured binding: clang 14 (the fuzz build) cannot
    // capture bindings in lambdas.
    const std::string_view name = description.name;
    const auto parse = description.parse;
    const auto handle = description.handle;
    return Command{
        std::string(name),
        description.mode,
        [name, parse](const Json& args) -> Status {
            return guarded(name, [&]() -> Status {
                auto parsed = parse(args, name);
                if (!parsed) return parsed.error();
                return Ok{};
            });
        },
        [name, parse, handle](const Json& args, CommandContext& context) -> Expected<Json> {
            return guarded(name, [&]() -> Expected<Json> {
                auto parsed = parse(args, name);
                if (!parsed) return parsed.error();
                return handle(*parsed, context);
            });
        },
    };
}

template <typename T>
Json json_or_null(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The argument structs and their parse functions.

struct NoArguments {};
Expected<NoArguments> parse_no_arguments(const Json&, std::string_view) { return NoArguments{}; }

Expected<ScanRequest> parse_scan(const Json& args, std::string_view) { return parse_scan_request(args); }

// The folders a person protects, where an action's call names them (as
// twinsweep-cli's invoke may): optional.
Expected<std::vector<std::string>> protected_paths_argument(const Json& args, std::string_view command) {
    if (!is_given(args, "protectedPaths")) return std::vector<std::string>{};
    return path_list_argument(args, command, "protectedPaths");
}

struct FileListArguments {
    std::vector<FileItem> files;
    bool lose_every_copy = false;
    std::vector<std::string> protected_paths;
};
Expected<FileListArguments> parse_file_list(const Json& args, std::string_view command) {
    auto files = file_list_argument(args, command, "files");
    if (!files) return files.error();
    auto lose_every_copy = optional_bool_argument(args, command, "loseEveryCopy", false);
    if (!lose_every_copy) return lose_every_copy.error();
    auto protected_paths = protected_paths_argument(args, command);
    if (!protected_paths) return protected_paths.error();
    return FileListArguments{std::move(*files), *lose_every_copy, std::move(*protected_paths)};
}

struct MoveArguments {
    std::vector<FileItem> files;
    std::string target_dir;
    MoveLayout layout = MoveLayout::flat;
    std::vector<std::string> protected_paths;
};
Expected<MoveArguments> parse_move(const Json& args, std::string_view command) {
    auto files = file_list_argument(args, command, "files");
    if (!files) return files.error();
    auto target_dir = path_argument(args, command, "targetDir");
    if (!target_dir) return target_dir.error();
    auto keep_structure = optional_bool_argument(args, command, "keepStructure", false);
    if (!keep_structure) return keep_structure.error();
    auto protected_paths = protected_paths_argument(args, command);
    if (!protected_paths) return protected_paths.error();
    return MoveArguments{std::move(*files), std::move(*target_dir),
                         *keep_structure ? MoveLayout::keep_structure : MoveLayout::flat, std::move(*protected_paths)};
}

struct LinkArguments {
    std::vector<FileItem> files;
    LinkMode mode = LinkMode::hard_link;
    std::vector<std::string> protected_paths;
};
std::optional<LinkMode> link_mode_named(std::string_view text) {
    if (text == "hardlink") return LinkMode::hard_link;
    if (text == "clone") return LinkMode::clone;
    return std::nullopt;
}
Expected<LinkArguments> parse_link(const Json& args, std::string_view command) {
    auto files = file_list_argument(args, command, "files");
    if (!files) return files.error();
    auto mode = enum_argument<LinkMode>(args, command, "mode", &link_mode_named, R"("hardlink" or "clone")");
    if (!mode) return mode.error();
    auto protected_paths = protected_paths_argument(args, command);
    if (!protected_paths) return protected_paths.error();
    return LinkArguments{std::move(*files), *mode, std::move(*protected_paths)};
}

struct RestoreArguments {
    std::vector<RestoreItem> items;
};
Expected<RestoreArguments> parse_restore(const Json& args, std::string_view command) {
    auto items = restore_list_argument(args, command, "items");
    if (!items) return items.error();
    return RestoreArguments{std::move(*items)};
}

struct PathArgument {
    std::string path;
};
Expected<PathArgument> parse_path(const Json& args, std::string_view command) {
    auto path = path_argument(args, command, "path");
    if (!path) return path.error();
    return PathArgument{std::move(*path)};
}

struct ThumbnailArguments {
    std::string path;
    int size = max_thumbnail_size;
};
Expected<ThumbnailArguments> parse_thumbnail(const Json& args, std::string_view command) {
    auto path = path_argument(args, command, "path");
    if (!path) return path.error();
    auto size = optional_count_argument(args, command, "size", max_thumbnail_size);
    if (!size) return size.error();
    if (*size == 0) return argument_error(command, "size", "expected a whole number from 1");
    return ThumbnailArguments{std::move(*path), static_cast<int>(std::min<std::uint64_t>(*size, max_thumbnail_size))};
}

// An address that is not opened is refused as the arguments are read: it is
// a property of the text alone.
struct UrlArgument {
    std::string url;
};
Expected<UrlArgument> parse_url(const Json& args, std::string_view command) {
    auto url = string_argument(args, command, "url");
    if (!url) return url.error();
    if (const Status allowed = check_url_to_open(*url); !allowed) return allowed.error();
    return UrlArgument{std::move(*url)};
}

// The handlers.

Expected<Json> handle_scan(const ScanRequest& request, CommandContext& context) {
    const std::uint64_t ticket = context.state.result_paths.start_scan(request.protected_paths);
    context.state.action_trail.clear();
    const ScanResult result = run_scan(request, context.events);
    context.state.result_paths.remember(result, ticket);
    if (request.omit_streamed) {
        return answer_without_streamed(result);
    }
    return Json(result);
}

Expected<Json> handle_cancel(const NoArguments&, CommandContext& context) {
    context.state.cancel_flag->store(true);
    return Json(nullptr);
}

// The files an action of the application may take: those of the results
// list, each with what the scan recorded of it, whatever the page sent; its
// kept copies only from its own group, and its content compared unless its
// group was formed by content. The others are refused into refused.
std::vector<FileItem> listed_items(const std::vector<FileItem>& files, const ResultPaths& list, Refusal kept_gone,
                                   ActionResult& refused) {
    std::vector<FileItem> items;
    items.reserve(files.size());
    for (const FileItem& file : files) {
        const auto listed = list.find(file.path);
        if (!listed) {
            refused.fail(file.path, tws::refused(Refusal::not_in_results, list.check(file.path).error().message));
            continue;
        }
        FileItem item{.path = file.path,
                      .stamp = listed->stamp,
                      .kept_copies = {},
                      .compare_content = file.compare_content || !listed->content_compared,
                      .bare = false};
        if (file.kept_copies) {
            item.kept_copies.emplace();
            for (const KeptCopy& copy : *file.kept_copies) {
                const auto kept = list.find(copy.path);
                if (kept && kept->group == listed->group) item.kept_copies->push_back(KeptCopy{copy.path, kept->stamp});
            }
            // Named copies that are no longer in the list went with an earlier action.
            if (item.kept_copies->empty()) {
                refused.fail(file.path, kept_gone);
                continue;
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Runs an action on the arguments' files, limited to the results list in
// the application, and forgets what it removed, moved or replaced; kept
// copies the action changed stay listed as they are now. kept_gone is the
// action's refusal of a file whose named kept copies left the list.
template <typename Run>
Expected<Json> handle_file_action(const std::vector<FileItem>& files, CommandContext& context, const Run& run,
                                  Refusal kept_gone = Refusal::kept_copy_gone) {
    ActionResult refused;
    const bool limited = context.state.actions_limited_to_results;
    ActionResult result =
        limited ? run(listed_items(files, context.state.result_paths, kept_gone, refused)) : run(files);
    context.state.action_trail.keep(result, context.state.result_paths);
    context.state.result_paths.forget(result.successful);
    context.state.result_paths.restamp(result.restamped);
    result.add_failures(std::move(refused));
    return Json(result);
}

// What every action refuses to touch, whatever the page sends: the system's
// own files, repository stores, and the folders protected by the call and
// by the last scan started. Read afresh for each call (the package lists
// may have changed since).
ProtectionCheck protection_for(const std::vector<std::string>& named, const AppState& state) {
    std::vector<std::string> folders = state.result_paths.protected_folders();
    folders.insert(folders.end(), named.begin(), named.end());
    return protection_check(std::make_shared<const os::ProtectedLocations>(folders));
}

template <ActionResult (*action)(const std::vector<FileItem>&, EventSink&, std::atomic<bool>&, const ActionOptions&)>
Expected<Json> handle_removal(const FileListArguments& args, CommandContext& context) {
    // Held here so the flag outlives the call whatever happens to the state.
    const CancelFlag flag = context.state.cancel_flag;
    const ActionOptions options{.lose_every_copy = args.lose_every_copy,
                                .protection = protection_for(args.protected_paths, context.state)};
    return handle_file_action(args.files, context, [&](const std::vector<FileItem>& files) {
        return action(files, context.events, *flag, options);
    });
}

Expected<Json> handle_move(const MoveArguments& args, CommandContext& context) {
    const CancelFlag flag = context.state.cancel_flag;
    const ActionOptions options{.lose_every_copy = false,
                                .protection = protection_for(args.protected_paths, context.state)};
    return handle_file_action(args.files, context, [&](const std::vector<FileItem>& files) {
        return move_files_to_folder(files, args.target_dir, args.layout, context.events, *flag, options);
    });
}

Expected<Json> handle_link(const LinkArguments& args, CommandContext& context) {
    const CancelFlag flag = context.state.cancel_flag;
    // A protected marked file is refused and, for hard links, a protected
    // kept copy is no link's target.
    const LinkOptions options{.mode = args.mode, .protection = protection_for(args.protected_paths, context.state)};
    return handle_file_action(
        args.files, context,
        [&](const std::vector<FileItem>& files) { return link_files(files, context.events, *flag, options); },
        Refusal::link_target_gone);
}

// What the scan recorded of a file, with the stamp of the file as it is back.
ListedFile listed_again(ListedFile listed, const os::FileStatus& status) {
    listed.stamp = FileStamp{status.size, os::modification_seconds(status), os::file_id_text(status),
                             os::status_change_seconds(status)};
    return listed;
}

// Puts back what the actions put away: in the application only entries they
// left since the last scan, checked against what they saw of each, and the
// files that are back join the results list again.
Expected<Json> handle_restore(const RestoreArguments& args, CommandContext& context) {
    const CancelFlag flag = context.state.cancel_flag;
    ActionTrail& trail = context.state.action_trail;
    ActionResult refused;
    std::vector<RestoreItem> items;
    if (context.state.actions_limited_to_results) {
        for (const RestoreItem& asked : args.items) {
            if (auto kept = trail.find(asked)) {
                items.push_back(std::move(kept->item));
            } else {
                refused.fail(asked.path,
                             tws::refused(Refusal::not_put_away, "Refused: " + asked.path + " " +
                                                                     std::string(refusal_text(Refusal::not_put_away))));
            }
        }
    } else {
        items = args.items;
    }
    ActionResult result = restore_files(items, context.events, *flag);
    for (const PlacedFile& back : result.restored) {
        const auto kept = trail.take(back.path);
        if (kept && kept->listed) {
            context.state.result_paths.relist(back.path, listed_again(*kept->listed, back.status), kept->ticket);
        }
    }
    result.add_failures(std::move(refused));
    return Json(result);
}

Expected<Json> handle_path_info(const PathArgument& args, CommandContext& context) {
    const CancelFlag cancelled = context.call_cancelled;
    auto info = get_path_info(args.path, *cancelled);
    if (!info) return info.error();
    return json_or_null(*info);
}

Expected<Json> handle_drives(const NoArguments&, CommandContext&) { return Json(get_system_drives()); }

Expected<Json> handle_home_dir(const NoArguments&, CommandContext&) {
    auto home = get_home_dir();
    if (!home) return home.error();
    return Json(*home);
}

Expected<Json> handle_icon(const PathArgument& args, CommandContext&) {
    return json_or_null(get_system_icon(args.path));
}

Expected<Json> handle_open_url(const UrlArgument& args, CommandContext&) {
    const Status opened = open_url(args.url);
    if (!opened) return opened.error();
    return Json(nullptr);
}

// Only files of the results list are handed to the desktop: a page cannot
// have any other file opened (a program, a script) this way.
template <Status (*hand_over)(const std::string&)>
Expected<Json> handle_desktop(const PathArgument& args, CommandContext& context) {
    if (const Status listed = context.state.result_paths.check(args.path); !listed) return listed.error();
    if (const Status done = hand_over(args.path); !done) return done.error();
    return Json(nullptr);
}

Expected<Json> handle_thumbnail(const ThumbnailArguments& args, CommandContext&) {
    auto thumbnail = get_thumbnail(args.path, args.size);
    if (!thumbnail) return thumbnail.error();
    return json_or_null(*thumbnail);
}

constexpr std::size_t command_count = 15;

std::array<Command, command_count> make_registry() {
    using enum CommandMode;
    return {
        command_from(CommandDescription<ScanRequest>{"scan_duplicates", background, &parse_scan, &handle_scan}),
        command_from(
            CommandDescription<NoArguments>{"cancel_action", inline_call, &parse_no_arguments, &handle_cancel}),
        command_from(CommandDescription<FileListArguments>{"delete_files", background, &parse_file_list,
                                                           &handle_removal<&delete_files>}),
        command_from(CommandDescription<FileListArguments>{"permanently_delete_files", background, &parse_file_list,
                                                           &handle_removal<&permanently_delete_files>}),
        command_from(CommandDescription<MoveArguments>{"move_files_to_folder", background, &parse_move, &handle_move}),
        command_from(CommandDescription<PathArgument>{"get_path_info", background, &parse_path, &handle_path_info}),
        command_from(
            CommandDescription<NoArguments>{"get_system_drives", inline_call, &parse_no_arguments, &handle_drives}),
        command_from(
            CommandDescription<NoArguments>{"get_home_dir", inline_call, &parse_no_arguments, &handle_home_dir}),
        command_from(CommandDescription<PathArgument>{"get_system_icon", background, &parse_path, &handle_icon}),
        command_from(CommandDescription<UrlArgument>{"open_url", background, &parse_url, &handle_open_url}),
        command_from(CommandDescription<PathArgument>{"open_path", background, &parse_path,
                                                      &handle_desktop<&os::open_with_default_application>}),
        command_from(CommandDescription<PathArgument>{"reveal_path", background, &parse_path,
                                                      &handle_desktop<&os::show_in_folder>}),
        command_from(
            CommandDescription<ThumbnailArguments>{"get_thumbnail", background, &parse_thumbnail, &handle_thumbnail}),
        command_from(CommandDescription<LinkArguments>{"link_files", background, &parse_link, &handle_link}),
        command_from(
            CommandDescription<RestoreArguments>{"restore_files", background, &parse_restore, &handle_restore}),
    };
}

}  // namespace

std::span<const Command> commands() {
    static const std::array<Command, command_count> registry = make_registry();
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
