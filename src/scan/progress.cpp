/*
 * Turns the counters of a running scan into progress events and works out how long its reading may
 * still take. All events leave through send, which puts the counters and the current estimate
 * beside the point on the bar; begin sends a phase's first point and restarts the timer that due
 * measures against. The caller hands in the estimate beforehand, and it is withheld until the
 * reading has gone on for a second.
 */
#include "scan/progress.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tws::scan {

namespace {
constexpr std::chrono::milliseconds throttle{300};
// An estimate needs this much reading behind it: the first moments say
// little of the prices (caches, the first large files).
constexpr double first_estimate_after_seconds = 1.0;
}  // namespace

// Suppose 100 heads took 2 s, so an opening costs 0.02 s, and the threads spent 4 s in all within
// 2 s of job time, a parallelism of 2: 50 heads left then take 50 * 0.02 / 2 = 0.5 s. Forming is
// not divided, since one thread does it.
std::optional<double> seconds_left(const ReadingCost& cost, const ReadingLeft& left) {
    if (cost.heads <= 0 || cost.job_seconds <= 0 || (left.whole_bytes > 0 && cost.wholes <= 0)) {
        return std::nullopt;
    }
    const double per_open = cost.head_seconds / cost.heads;
    // Whole files can take less time than their openings at the price of heads; the clamp keeps a
    // byte from getting a negative price.
    const double per_byte =
        cost.whole_bytes > 0 ? std::max(0.0, cost.whole_seconds - cost.wholes * per_open) / cost.whole_bytes : 0;
    const double parallel = std::max(1.0, (cost.head_seconds + cost.whole_seconds) / cost.job_seconds);
    const double per_formed = cost.formed > 0 ? cost.form_seconds / cost.formed : 0;
    const double reading = (left.heads + left.wholes) * per_open + left.whole_bytes * per_byte;
    return std::max(0.0, reading / parallel + left.to_form * per_formed);
}

Progress::Progress(EventSink& events, Clock clock)
    : m_events(events),
      m_listening(dynamic_cast<const NullEventSink*>(&events) == nullptr),
      m_clock(std::move(clock)),
      m_started(m_clock()) {}

void Progress::send(Phase phase, double part, std::string message) {
    if (!m_listening) {
        return;
    }
    m_events.emit("scan-progress",
                  Json(ScanProgress{progress_in(phase, part), std::move(message), m_files_found, m_bytes_to_hash,
                                    m_bytes_hashed, m_files_to_open, m_files_opened, estimate()}));
}

void Progress::begin(Phase phase, std::string message) {
    send(phase, 0, std::move(message));
    restart_timer();
}

bool Progress::due() const {
    // duration_cast truncates: whole milliseconds, rounded down.
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - m_started) > throttle;
}

void Progress::restart_timer() { m_started = m_clock(); }

// With 10 of 40 files opened and 50 of 100 bytes hashed this is (0.25 + 0.5) / 2 = 0.375. A total
// of zero counts as done.
double Progress::reading_done() const {
    const auto part = [](std::uint64_t done, std::uint64_t all) {
        return all == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(all);
    };
    return (part(m_files_opened, m_files_to_open) + part(m_bytes_hashed, m_bytes_to_hash)) / 2;
}

void Progress::reading_begins() { m_reading_began = m_clock(); }

std::optional<double> Progress::estimate() {
    if (!m_reading_began ||
        std::chrono::duration<double>(m_clock() - *m_reading_began).count() < first_estimate_after_seconds) {
        return std::nullopt;
    }
    return m_seconds_left;
}

}  // namespace tws::scan
