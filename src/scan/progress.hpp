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
#include <optional>
#include <string>

namespace tws::scan {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

// Sizes can be stated by sparse files far beyond any disk; never wrap.
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The time that reading files still takes, from what it cost so far. Opening
// a file and reading a byte each have their price, fitted to the moments at
// which the counts were reached (least squares, neither price below zero):
// on a whole drive most of the time goes to opening small files, on a
// folder of videos to reading bytes, and a rate of bytes alone misjudges
// the first by far.
class RemainingTime {
public:
    // seconds: since reading began; opened and read: dealt with since then.
    void add_sample(double seconds, double opened, double read);
    [[nodiscard]] std::optional<double> seconds_left(double opens_left, double bytes_left) const;

private:
    // The sums of the normal equations.
    double m_oo = 0, m_ob = 0, m_bb = 0, m_to = 0, m_tb = 0;
    double m_last_seconds = 0;
    int m_samples = 0;
};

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
    void add_files_to_open(std::uint64_t count) { m_files_to_open += count; }
    void add_files_opened(std::uint64_t count) { m_files_opened = std::min(m_files_opened + count, m_files_to_open); }
    // The part of the reading dealt with, from 0 to 1: files and bytes alike.
    [[nodiscard]] double reading_done() const;
    // From here on the events carry an estimate of the time left to read.
    void reading_begins();
    EventSink& events() { return m_events; }
    // False for a sink that drops everything: no event needs to be built then.
    [[nodiscard]] bool listening() const { return m_listening; }

private:
    std::optional<double> estimate();

    EventSink& m_events;
    bool m_listening;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_started;
    std::uint64_t m_files_found = 0;
    std::uint64_t m_bytes_to_hash = 0;
    std::uint64_t m_bytes_hashed = 0;
    std::uint64_t m_files_to_open = 0;
    std::uint64_t m_files_opened = 0;
    std::optional<std::chrono::steady_clock::time_point> m_reading_began;
    RemainingTime m_remaining;
};

}  // namespace tws::scan
