// Events from the native side to the pages: a page receives an event once it
// listens to it (event:listen), on the main loop.

#include "app_impl.hpp"

#include "shell/message.hpp"

namespace shell::gtk {

namespace {

// A script runs as one task in the page: past this many characters of events
// the rest go in the next script, so the page can draw in between.
constexpr std::size_t script_budget = std::size_t{256} * 1024;

std::string envelope_text(const std::string& event, const Json& payload, std::optional<std::uint64_t> call_id) {
    Json envelope;
    envelope["event"] = event;
    envelope["payload"] = payload;
    envelope["callId"] = call_id ? Json(*call_id) : Json(nullptr);
    return to_json_text(envelope);
}

void run_script(WindowState& window, const std::string& script) {
    // A page that is gone or busy loses the events; nobody waits for delivery.
    webkit_web_view_evaluate_javascript(window.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

// One evaluation per window for all the events queued, in their order, split
// where a script would grow past its budget.
void deliver_queued(WindowState& window, const std::vector<App::Impl::QueuedEvent>& events) {
    static constexpr std::string_view open = "window.__shell && [";
    static constexpr std::string_view close = "].forEach((e) => window.__shell.dispatch(e));";
    std::string script;
    for (const auto& queued : events) {
        if (!window.listened.contains(queued.event)) {
            continue;
        }
        if (!script.empty() && script.size() + queued.envelope.size() > script_budget) {
            run_script(window, script.append(close));
            script.clear();
        }
        script.append(script.empty() ? open : std::string_view(",")).append(queued.envelope);
    }
    if (!script.empty()) {
        run_script(window, script.append(close));
    }
}

}  // namespace

void deliver_event(WindowState& window, const std::string& event, const Json& payload,
                   std::optional<std::uint64_t> call_id) {
    deliver_queued(window, {App::Impl::QueuedEvent{event, envelope_text(event, payload, call_id)}});
}

void add_event_operations(Operations& table) {
    for (const bool listen : {true, false}) {
        std::string operation = listen ? "event:listen" : "event:unlisten";
        table.add_immediate(operation, [listen, operation](CallContext& call, const Json& args) -> Reply {
            ArgumentReader reader(args, operation);
            std::string event;
            reader.string("event", event);
            if (auto read = reader.finish(); !read) {
                return read.error();
            }
            if (listen) {
                call.window.listened.insert(event);
            } else {
                call.window.listened.erase(event);
            }
            return Json(nullptr);
        });
    }
}

}  // namespace shell::gtk

namespace shell {

void App::emit(std::string event, const Json& payload, std::optional<std::uint64_t> call_id) {
    // The text is made on the emitting thread; the main loop only hands it on.
    std::string envelope = gtk::envelope_text(event, payload, call_id);
    bool first = false;
    {
        const std::scoped_lock lock(m_impl->event_mutex);
        first = m_impl->queued_events.empty();
        m_impl->queued_events.push_back({std::move(event), std::move(envelope)});
    }
    if (!first) {
        return;  // a delivery is posted already and will take this one too
    }
    post([impl = m_impl.get()] {
        std::vector<Impl::QueuedEvent> events;
        {
            const std::scoped_lock lock(impl->event_mutex);
            events.swap(impl->queued_events);
        }
        for (auto& [label, window] : impl->windows) {
            gtk::deliver_queued(*window, events);
        }
    });
}

}  // namespace shell
