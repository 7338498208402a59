#pragma once
// An event sink that keeps what it is given, optionally acting on each event
// (a test cancels from inside the run this way).

#include "core/event_sink.hpp"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tws::test {

struct RecordedEvent {
    std::string name;
    Json payload;
};

class RecordingSink final : public EventSink {
public:
    RecordingSink() = default;
    explicit RecordingSink(std::function<void(const RecordedEvent&)> on_event) : m_on_event(std::move(on_event)) {}

    void emit(std::string_view event, const Json& payload) override {
        RecordedEvent recorded{std::string(event), payload};
        {
            const std::lock_guard lock(m_mutex);
            m_events.push_back(recorded);
        }
        if (m_on_event) m_on_event(recorded);
    }

    [[nodiscard]] std::vector<RecordedEvent> events() const {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    std::function<void(const RecordedEvent&)> m_on_event;
    mutable std::mutex m_mutex;
    std::vector<RecordedEvent> m_events;
};

}  // namespace tws::test
