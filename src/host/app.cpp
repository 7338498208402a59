#include "host/app.hpp"

#include "host/app_config.hpp"
#include "host/command_registry.hpp"

#include <algorithm>
#include <exception>
#include <iostream>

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

shell::Reply run_command(const Command& command, const Json& args, EventSink& events, AppState& state,
                         CancelFlag call_cancelled) {
    CommandContext context{events, state, std::move(call_cancelled)};
    try {
        Expected<Json> result = command.run(args, context);
        if (!result) {
            return shell::Error{shell::ErrorCode::failed, result.error().message};
        }
        return std::move(*result);
    } catch (const std::exception& error) {
        // A command that ends abnormally still answers its caller.
        return shell::Error{shell::ErrorCode::failed, "command " + command.name + " failed: " + error.what()};
    }
}

constexpr std::chrono::seconds splash_duration{3};

shell::Status hand_over_after_splash(shell::App& app) {
    for (const char* label : {"splash", "main"}) {
        if (!app.has_window(label)) {
            return shell::Error{shell::ErrorCode::not_found, "window " + std::string(label) + " does not exist"};
        }
    }
    app.schedule(splash_duration, [&app] {
        if (!app.close_window("splash")) {
            std::cerr << "twinsweep: cannot close the splash window\n";
            return;
        }
        if (!app.show_window("main")) {
            std::cerr << "twinsweep: cannot show the main window\n";
        }
    });
    return {};
}

int fail(const std::string& cause) {
    std::cerr << "failed to run the application: " << cause << '\n';
    return 1;
}

}  // namespace

void dispatch_command(shell::App& app, shell::Invocation call, shell::Responder respond) {
    const Command* command = find_command(call.name);
    if (command == nullptr) {
        respond(shell::Error{shell::ErrorCode::not_found, command_not_found_text(call.name)});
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
    const bool automation = std::find(args.begin(), args.end(), "--automation") != args.end();
    // Lives until the process ends; see shell::App.
    auto created = shell::App::create(app_config(twinsweep_embedded_assets(), automation));
    if (!created) {
        return fail(created.error().message);
    }
    shell::App* app = *created;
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
    if (auto ran = app->run(); !ran) {
        return fail(ran.error().message);
    }
    // Background work still running is not waited for: the caller ends the
    // process.
    return 0;
}

}  // namespace tws
