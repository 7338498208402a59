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

shell::Answer run_command(const Command& command, const Json& args, EventSink& events, AppState& state,
                          CancelFlag call_cancelled) {
    CommandContext context{events, state, std::move(call_cancelled)};
    try {
        Expected<Json> result = command.run(args, context);
        if (!result) {
            return shell::Answer::failure(result.error().message);
        }
        return shell::Answer::success(std::move(*result));
    } catch (const std::exception& error) {
        // A command that ends abnormally still answers its caller.
        return shell::Answer::failure("command " + command.name + " failed: " + error.what());
    }
}

// How often a running call looks whether the window that asked is still there.
constexpr std::chrono::milliseconds caller_check_interval{250};

// Sets the call's flag once the window that asked for it is gone: nobody
// waits for the answer then. Stops looking when the call has ended (the flag
// is released).
void cancel_when_window_closes(shell::App& app, std::string window, std::weak_ptr<std::atomic<bool>> call) {
    app.schedule(caller_check_interval, [&app, window = std::move(window), call = std::move(call)]() mutable {
        const CancelFlag running = call.lock();
        if (!running) {
            return;
        }
        if (!app.has_window(window)) {
            running->store(true);
            return;
        }
        cancel_when_window_closes(app, std::move(window), std::move(call));
    });
}

constexpr std::chrono::seconds splash_duration{3};

std::optional<std::string> hand_over_after_splash(shell::App& app) {
    for (const char* label : {"splash", "main"}) {
        if (!app.has_window(label)) {
            return "window " + std::string(label) + " does not exist";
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
    return std::nullopt;
}

int fail(const std::string& cause) {
    std::cerr << "failed to run the application: " << cause << '\n';
    return 1;
}

}  // namespace

void dispatch_command(shell::App& app, shell::Invocation call, shell::Responder respond) {
    const Command* command = find_command(call.name);
    if (command == nullptr) {
        respond(shell::Answer::failure(command_not_found_text(call.name)));
        return;
    }
    std::shared_ptr<AppState> state = app.state<AppState>();
    auto events = std::make_shared<CallEventSink>(app, call.call_id);
    CancelFlag call_cancelled = make_cancel_flag();
    if (command->mode == CommandMode::background) {
        cancel_when_window_closes(app, call.window, call_cancelled);
    }
    auto run = [command, args = std::move(call.args), state, events, respond = std::move(respond),
                call_cancelled = std::move(call_cancelled)]() mutable {
        respond(run_command(*command, args, *events, *state, call_cancelled));
        call_cancelled.reset();  // the call has ended: its window watch stops
    };
    if (command->mode == CommandMode::inline_call) {
        run();
    } else {
        app.pool().spawn(std::move(run));
    }
}

int run_application(std::span<const std::string_view> args) {
    const bool automation = std::find(args.begin(), args.end(), "--automation") != args.end();
    std::string error;
    std::unique_ptr<shell::App> app = shell::App::create(app_config(twinsweep_embedded_assets(), automation), error);
    if (!app) {
        return fail(error);
    }
    app->register_service(shell::Service::file_system);
    app->register_service(shell::Service::dialog);
    if (!app->manage(std::make_shared<AppState>())) {
        return fail("the application state is registered twice");
    }
    shell::App& shell_app = *app;
    app->on_command([&shell_app](shell::Invocation call, shell::Responder respond) {
        dispatch_command(shell_app, std::move(call), std::move(respond));
    });
    app->on_setup(hand_over_after_splash);
    if (auto run_error = app->run()) {
        return fail(*run_error);
    }
    // Background work still running is not waited for: the caller ends the
    // process without unwinding the app.
    static_cast<void>(app.release());
    return 0;
}

}  // namespace tws
