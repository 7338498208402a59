#pragma once
// The scan's progress events: fixed points always go out, throttled points
// only when more than 300 whole milliseconds have passed since the timer was
// last started. Callers check due() first, so a message is only built for an
// event that is actually sent.

#include "core/event_sink.hpp"
#include "scan/records.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace tws::scan {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

// The phases of a scan in the order they run, each with the span of the
// progress bar it fills; every progress value a scan sends is a point of one
// of these spans. The heads and the whole files of a deep scan share the
// comparing span: one job reads the whole files of a stretch and the heads
// of the next, and the part done is that of the reading as a whole.
enum class Phase : unsigned char { collecting, sizing, comparing, grouping };

struct PhaseSpan {
    Phase phase;
    double begin;
    double end;
};

inline constexpr std::array<PhaseSpan, 4> phase_spans{{
    {Phase::collecting, 1, 5},   // the walk knows no total: its points stand at the end
    {Phase::sizing, 10, 40},     // by the files sized
    {Phase::comparing, 40, 90},  // by the size groups compared, or by the reading done
    {Phase::grouping, 90, 100},  // the name-only pass and the sort; done at the end
}};

// In the order of the phases, each span after the one before.
static_assert([] {
    for (std::size_t i = 0; i < phase_spans.size(); ++i) {
        const PhaseSpan& span = phase_spans[i];
        if (static_cast<std::size_t>(span.phase) != i || span.begin > span.end ||
            (i > 0 && phase_spans[i - 1].end > span.begin)) {
            return false;
        }
    }
    return true;
}());

// The point `part` (0 to 1) of the way through a phase.
constexpr double progress_in(Phase phase, double part) {
    const PhaseSpan& span = phase_spans[static_cast<std::size_t>(phase)];
    return span.begin + (span.end - span.begin) * part;
}

// Sizes can be stated by sparse files far beyond any disk; never wrap.
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// What a deep scan's reading has cost so far, timed as it went, and what is
// left of it. Opening a file and reading a byte each have their price: on a
// whole drive most of the time goes to opening small files, on a folder of
// videos to reading bytes, and a rate of bytes alone misjudges the first by
// far. The groups of a stretch are formed (and sent) by the scan's own
// thread after its reading, so that time is priced per file apart.
struct ReadingCost {
    double heads = 0;  // heads read, and the threads' time in them
    double head_seconds = 0;
    double wholes = 0;  // whole files read, their bytes, and the threads' time in them
    double whole_bytes = 0;
    double whole_seconds = 0;
    double job_seconds = 0;  // wall time while the threads read
    double formed = 0;       // files whose groups are formed, and the scan thread's time on it
    double form_seconds = 0;
};

struct ReadingLeft {
    double heads = 0;
    double wholes = 0;
    double whole_bytes = 0;
    double to_form = 0;
};

// Seconds left at the prices paid so far: a whole file costs the opening a
// head costs, and its bytes the rest of what whole files cost; the threads'
// time counts at the parallelism they reached. nullopt while a kind of work
// that is left has no price yet.
std::optional<double> seconds_left(const ReadingCost& cost, const ReadingLeft& left);

class Progress {
public:
    Progress(EventSink& events, Clock clock);

    // A point `part` (0 to 1) of the way through a phase.
    void send(Phase phase, double part, std::string message);
    // The fixed point where a phase begins: the figures of the phase before
    // reach the window even when it took less than a throttled interval.
    // The throttle starts again from it.
    void begin(Phase phase, std::string message);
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
    // The estimate the next events carry, once the reading has gone on for a
    // moment (the first moments say little of the prices).
    void estimate_left(std::optional<double> seconds) { m_seconds_left = seconds; }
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
    std::optional<double> m_seconds_left;
};

}  // namespace tws::scan
