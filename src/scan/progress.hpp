#pragma once
// The scan's progress events: fixed points always go out, throttled points
// only when more than 300 whole milliseconds have passed since the timer was
// last started. Callers check due() first, so a message is only built for an
// event that is actually sent.

#include "core/event_sink.hpp"
#include "scan/records.hpp"

#include <chrono>
#include <functional>
#include <string>

namespace tws::scan {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

class Progress {
public:
    Progress(EventSink& events, Clock clock);

    void send(double progress, std::string message);
    [[nodiscard]] bool due() const;
    void restart_timer();

    EventSink& events() { return m_events; }
    // False for a sink that drops everything: no event needs to be built then.
    [[nodiscard]] bool listening() const { return m_listening; }

private:
    EventSink& m_events;
    bool m_listening;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_started;
};

}  // namespace tws::scan
