/*
 * Threads can share one sink: each event is serialized outside the lock, and the mutex keeps whole
 * lines from interleaving on the stream.
 */
#pragma once
// Prints every event as one JSON line {"event": NAME, "payload": PAYLOAD}.

#include "base/json.hpp"
#include "core/event_sink.hpp"

#include <mutex>
#include <ostream>
#include <string>

namespace tws::cli {

class JsonLinesSink final : public EventSink {
public:
    explicit JsonLinesSink(std::ostream& out) : m_out(out) {}

    void emit(std::string_view event, const Json& payload) override {
        Json line = Json::object();
        line["event"] = std::string(event);
        line["payload"] = payload;
        const std::string text = to_json_text(line);
        const std::lock_guard lock(m_mutex);
        m_out << text << '\n' << std::flush;
    }

private:
    // Not owned: the stream must outlive the sink.
    std::ostream& m_out;
    std::mutex m_mutex;
};

}  // namespace tws::cli
