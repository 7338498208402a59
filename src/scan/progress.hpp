#pragma once
// The scan's progress events: fixed points always go out, throttled points
// only when more than 300 whole milliseconds have passed since the timer was
// last started. Callers check due() first, so a message is only built for an
// event that is actually sent.

#include "core/event_sink.hpp"
#include "scan/records.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace tws::scan {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

// Sizes can be stated by sparse files far beyond any disk; never wrap.
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

class Progress {
public:
    Progress(EventSink& events, Clock clock);

    void send(double progress, std::string message);
    [[nodiscard]] bool due() const;
    void restart_timer();

    // The counters each event carries; they only grow.
    void files_found(std::uint64_t count) { m_files_found = std::max(m_files_found, count); }
    void add_bytes_to_hash(std::uint64_t bytes) { m_bytes_to_hash = saturating_add(m_bytes_to_hash, bytes); }
    void add_bytes_hashed(std::uint64_t bytes) {
        m_bytes_hashed = std::min(saturating_add(m_bytes_hashed, bytes), m_bytes_to_hash);
    }
    EventSink& events() { return m_events; }
    // False for a sink that drops everything: no event needs to be built then.
    [[nodiscard]] bool listening() const { return m_listening; }

private:
    EventSink& m_events;
    bool m_listening;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_started;
    std::uint64_t m_files_found = 0;
    std::uint64_t m_bytes_to_hash = 0;
    std::uint64_t m_bytes_hashed = 0;
};

}  // namespace tws::scan
