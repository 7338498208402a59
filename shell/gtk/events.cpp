// Events from the native side to the pages: a page receives an event once it
// listens to it (event:listen), on the main loop.

#include "app_impl.hpp"

#include "shell/message.hpp"

namespace shell::gtk {

void deliver_event(WindowState& window, const std::string& event, const Json& payload,
                   std::optional<std::uint64_t> call_id) {
    if (!window.listened.contains(event)) {
        return;
    }
    Json envelope;
    envelope["event"] = event;
    envelope["payload"] = payload;
    envelope["callId"] = call_id ? Json(*call_id) : Json(nullptr);
    const std::string script = "window.__shell && window.__shell.dispatch(" + to_json_text(envelope) + ");";
    // A page that is gone or busy loses the event; nobody waits for delivery.
    webkit_web_view_evaluate_javascript(window.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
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

void App::emit(std::string event, Json payload, std::optional<std::uint64_t> call_id) {
    post([impl = m_impl.get(), event = std::move(event), payload = std::move(payload), call_id] {
        for (auto& [label, window] : impl->windows) {
            gtk::deliver_event(*window, event, payload, call_id);
        }
    });
}

}  // namespace shell
