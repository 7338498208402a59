// twinsweep-cli invoke NAME [JSON]: one command through the application's own
// registry. The answer goes to stdout as JSON (exit 0), an error as
// {"error": TEXT} (exit 1), followed by what the error knows beyond its text:
// "condition" (a named kind of failure), "code" (the system's) and "path";
// every event is a JSON line on stderr.
//
// Each call starts from a fresh state: no scan has answered, so the results
// list is empty and open_path and reveal_path are refused, as the
// application refuses a path that its list does not hold.

#include "base/json.hpp"
#include "cli/cli.hpp"
#include "cli/json_lines_sink.hpp"
#include "host/app_state.hpp"
#include "host/command_registry.hpp"

#include <array>
#include <iostream>

namespace tws::cli {

namespace {

// In the order of ErrorCondition.
constexpr std::array<std::string_view, 9> condition_names{
    "other",   "permission_denied", "not_found",     "name_taken", "other_file_system", "changed_meanwhile",
    "is_link", "too_many_links",    "not_supported",
};

std::string_view condition_name(ErrorCondition condition) {
    const auto index = static_cast<std::size_t>(condition);
    return index < condition_names.size() ? condition_names[index] : condition_names.front();
}

// Each key beyond the text only where the error has something to say.
Json error_json(const Error& error) {
    Json json{{"error", error.message}};
    if (!error.is(ErrorCondition::other)) json["condition"] = condition_name(error.condition);
    if (error.code != 0) json["code"] = error.code;
    if (!error.path.empty()) json["path"] = error.path;
    return json;
}

}  // namespace

int run_invoke_command(std::span<const std::string_view> args) {
    if (args.empty() || args.size() > 2) {
        std::cerr << "usage: twinsweep-cli invoke NAME [JSON]\n";
        return 2;
    }
    Json arguments = Json::object();
    if (args.size() == 2) {
        auto parsed = parse_json_text(args[1]);
        if (!parsed) {
            std::cerr << "twinsweep-cli invoke: the arguments are refused: " << parsed.error().message << '\n';
            return 2;
        }
        arguments = std::move(*parsed);
    }
    JsonLinesSink events(std::cerr);
    AppState state;
    CommandContext context{events, state};
    // Background commands run on this thread: nothing else is waiting on it.
    const Expected<Json> answer = invoke_command(args[0], arguments, context);
    if (!answer) {
        std::cout << to_json_text(error_json(answer.error())) << '\n';
        return 1;
    }
    std::cout << to_json_text(*answer) << '\n';
    return 0;
}

}  // namespace tws::cli
