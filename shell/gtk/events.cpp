// Events from the native side to the pages: a page receives an event once it
// listens to it (event:listen), on the main loop.

#include "app_impl.hpp"

#include "base/json.hpp"
#include "shell/message.hpp"

#include <memory>
#include <string_view>
#include <utility>

namespace shell::gtk {

namespace {

// A script runs as one task in the page: past this many characters of events
// the rest go in the next script, so the page can draw in between.
constexpr std::size_t script_budget = std::size_t{256} * 1024;

// The text of {"event", "payload", "callId"}, written in pieces: a payload
// of ten groups is not copied into a new tree first.
std::string envelope_text(const std::string& event, const Json& payload, std::optional<std::uint64_t> call_id) {
    std::string text = R"({"event":)";
    text.append(tws::to_json_text(Json(event))).append(R"(,"payload":)").append(tws::to_json_text(payload));
    text.append(R"(,"callId":)").append(call_id ? std::to_string(*call_id) : "null").append("}");
    return text;
}

void run_script(WindowState& window, std::string script) {
    window.outbox->scripts.push_back(std::move(script));
    send_next_script(window.outbox);
}

void on_script_done(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<std::shared_ptr<ScriptOutbox>> outbox(static_cast<std::shared_ptr<ScriptOutbox>*>(data));
    // A page that is gone or failed loses the events; the next go on.
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
        g_object_unref(value);
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    (*outbox)->running = false;
    send_next_script(*outbox);
}

// The page's script for envelopes joined as a JSON array: the page parses the
// text rather than compiling it as code.
std::string dispatch_script(std::string_view envelopes) {
    std::string script = "window.__shell && JSON.parse(";
    tws::append_js_string_literal(script, envelopes);
    script.append(").forEach((e) => window.__shell.dispatch(e));");
    return script;
}

// One evaluation per window for all the events queued, in their order, split
// where a script would grow past its budget.
void deliver_queued(WindowState& window, const std::vector<App::Impl::QueuedEvent>& events) {
    std::string envelopes;
    for (const auto& queued : events) {
        if (!window.listened.contains(queued.event)) {
            continue;
        }
        if (!envelopes.empty() && envelopes.size() + queued.envelope.size() > script_budget) {
            run_script(window, dispatch_script(envelopes.append("]")));
            envelopes.clear();
        }
        envelopes.append(envelopes.empty() ? "[" : ",").append(queued.envelope);
    }
    if (!envelopes.empty()) {
        run_script(window, dispatch_script(envelopes.append("]")));
    }
}

}  // namespace

void send_next_script(const std::shared_ptr<ScriptOutbox>& outbox) {
    if (outbox->view == nullptr) {
        outbox->scripts.clear();
    } else if (outbox->running) {
        return;
    }
    if (outbox->scripts.empty()) {
        for (auto& answer : std::exchange(outbox->waiting, {})) {
            answer();
        }
        return;
    }
    const std::string script = std::move(outbox->scripts.front());
    outbox->scripts.pop_front();
    outbox->running = true;
    webkit_web_view_evaluate_javascript(outbox->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, &on_script_done, new std::shared_ptr<ScriptOutbox>(outbox));
}

void deliver_event(WindowState& window, const std::string& event, const Json& payload,
                   std::optional<std::uint64_t> call_id) {
    deliver_queued(window, {App::Impl::QueuedEvent{event, envelope_text(event, payload, call_id)}});
}

void deliver_held_events(WindowState& window, const std::string& event) {
    App::Impl& app = *window.app;
    const auto held = app.held_events.find(event);
    if (held == app.held_events.end()) {
        return;
    }
    const std::vector<Json> payloads = std::move(held->second);
    app.held_events.erase(held);
    for (const Json& payload : payloads) {
        deliver_event(window, event, payload, std::nullopt);
    }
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
                deliver_held_events(call.window, event);
            } else {
                call.window.listened.erase(event);
            }
            return Json(nullptr);
        });
    }
}

}  // namespace shell::gtk

namespace shell {

void App::emit_held(std::string event, Json payload) {
    post([impl = m_impl.get(), event = std::move(event), payload = std::move(payload)] {
        bool delivered = false;
        for (auto& [label, window] : impl->windows) {
            if (window->listened.contains(event)) {
                gtk::deliver_event(*window, event, payload, std::nullopt);
                delivered = true;
            }
        }
        if (!delivered) {
            impl->held_events[event].push_back(payload);
        }
    });
}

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
