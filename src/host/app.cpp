#include "host/app.hpp"

#include "host/app_config.hpp"
#include "host/command_registry.hpp"
#include "host/opened_paths.hpp"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace tws {

namespace {

// The event sink of one command call: every event carries the call's id.
class CallEventSink final : public EventSink {
public:
    CallEventSink(shell::App& app, std::uint64_t call_id) : m_app(app), m_call_id(call_id) {}
    void emit(std::string_view event, const Json& payload) override {
        m_app.emit(std::string(event), payload, m_call_id);
    }

private:
    shell::App& m_app;
    std::uint64_t m_call_id;
};

// The registry's command answers as it is, its error with its condition: a
// command that ends abnormally is caught there, once.
shell::Reply run_command(const Command& command, const Json& args, EventSink& events, AppState& state,
                         CancelFlag call_cancelled) {
    CommandContext context{events, state, std::move(call_cancelled)};
    return command.run(args, context);
}

constexpr std::chrono::seconds splash_duration{3};

// The main page loads, lays out and paints while the splash shows, so the
// hand-over reveals a drawn window instead of a blank one.
void draw_main_while_splash_shows(shell::App& app) {
    if (!app.draw_unseen("main")) {
        std::cerr << "twinsweep: cannot prepare the main window\n";
    }
}

tws::Status hand_over_after_splash(shell::App& app) {
    for (const char* label : {"splash", "main"}) {
        if (!app.has_window(label)) {
            return Error{"window " + std::string(label) + " does not exist", ErrorCondition::not_found};
        }
    }
    draw_main_while_splash_shows(app);
    app.schedule(splash_duration, [&app] {
        if (!app.close_window("splash")) {
            std::cerr << "twinsweep: cannot close the splash window\n";
            return;
        }
        if (!app.show_window("main")) {
            std::cerr << "twinsweep: cannot show the main window\n";
        }
    });
    return Ok{};
}

int fail(const std::string& cause) {
    std::cerr << "failed to run the application: " << cause << '\n';
    return 1;
}

// The command line: `--automation` (WebDriver drives the app), then the
// folders and files to open, paths or URIs as a file manager passes them.
struct StartArguments {
    bool automation = false;
    std::vector<std::string> open;
};

std::optional<StartArguments> start_arguments(std::span<const std::string_view> args) {
    StartArguments start;
    bool options = true;
    for (const std::string_view arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--automation") {
            start.automation = true;
        } else if (options && arg.size() > 1 && arg.front() == '-') {
            std::cerr << "twinsweep: unknown option " << arg << "\nusage: twinsweep [FOLDER | FILE]...\n";
            return std::nullopt;
        } else {
            start.open.emplace_back(arg);
        }
    }
    return start;
}

// What a start was asked to open goes to the page, which lists it on the
// import screen; the page may still be loading, so the shell holds it.
void hand_to_page(shell::App& app, const shell::OpenedTargets& targets) {
    app.emit_held(std::string(open_paths_event), open_paths_payload(targets));
}

}  // namespace

void dispatch_command(shell::App& app, shell::Invocation call, shell::Responder respond) {
    if (call.window != command_window) {
        respond(Error{shell::permission_error_text(call.window, call.name), ErrorCondition::permission_denied});
        return;
    }
    const Command* command = find_command(call.name);
    if (command == nullptr) {
        respond(Error{command_not_found_text(call.name), ErrorCondition::not_found});
        return;
    }
    std::shared_ptr<AppState> state = app.state<AppState>();
    auto events = std::make_shared<CallEventSink>(app, call.call_id);
    // The shell sets it when the page that asked is reloaded or its window
    // closes: nobody waits for the answer then.
    CancelFlag call_cancelled = call.page_gone ? std::move(call.page_gone) : make_cancel_flag();
    auto run = [command, args = std::move(call.args), state, events, respond = std::move(respond),
                call_cancelled = std::move(call_cancelled)]() mutable {
        respond(run_command(*command, args, *events, *state, call_cancelled));
    };
    if (command->mode == CommandMode::inline_call) {
        run();
    } else {
        app.pool().spawn(std::move(run));
    }
}

int run_application(std::span<const std::string_view> args) {
    auto start = start_arguments(args);
    if (!start) {
        return 2;
    }
    // Lives until the process ends; see shell::App.
    auto created =
        shell::App::create(app_config(twinsweep_embedded_assets(), start->automation), std::move(start->open));
    if (!created) {
        return fail(created.error().message);
    }
    shell::App* app = *created;
    if (app == nullptr) {
        return 0;  // the running instance took the folders
    }
    app->register_service(shell::Service::file_system);
    app->register_service(shell::Service::dialog);
    auto state = std::make_shared<AppState>();
    state->actions_limited_to_results = true;
    if (!app->manage(std::move(state))) {
        return fail("the application state is registered twice");
    }
    shell::App& shell_app = *app;
    app->on_command([&shell_app](shell::Invocation call, shell::Responder respond) {
        dispatch_command(shell_app, std::move(call), std::move(respond));
    });
    app->on_setup(hand_over_after_splash);
    app->on_open([&shell_app](const shell::OpenedTargets& targets) { hand_to_page(shell_app, targets); });
    if (auto ran = app->run(); !ran) {
        return fail(ran.error().message);
    }
    // Background work still running is not waited for: the caller ends the
    // process.
    return 0;
}

}  // namespace tws
