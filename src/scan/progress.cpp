#include "scan/progress.hpp"

#include <utility>

namespace tws::scan {

namespace {
constexpr std::chrono::milliseconds throttle{300};
// An estimate needs this much reading behind it: the first moments say
// little of the prices (caches, the first large files).
constexpr double first_estimate_after_seconds = 1.0;
constexpr int first_estimate_after_samples = 3;
}  // namespace

void RemainingTime::add_sample(double seconds, double opened, double read) {
    m_oo += opened * opened;
    m_ob += opened * read;
    m_bb += read * read;
    m_to += seconds * opened;
    m_tb += seconds * read;
    m_last_seconds = seconds;
    ++m_samples;
}

std::optional<double> RemainingTime::seconds_left(double opens_left, double bytes_left) const {
    if (m_samples < first_estimate_after_samples || m_last_seconds < first_estimate_after_seconds) {
        return std::nullopt;
    }
    // Both prices, unless the pair has no solution or one price comes out
    // negative: then the better of the two fits with one price alone.
    double per_open = -1;
    double per_byte = -1;
    const double determinant = m_oo * m_bb - m_ob * m_ob;
    if (determinant > 1e-9 * m_oo * m_bb) {
        per_open = (m_to * m_bb - m_tb * m_ob) / determinant;
        per_byte = (m_tb * m_oo - m_to * m_ob) / determinant;
    }
    if (!(per_open >= 0 && per_byte >= 0)) {
        const double open_only = m_oo > 0 ? m_to / m_oo : 0;
        const double byte_only = m_bb > 0 ? m_tb / m_bb : 0;
        // The residual of a fit with one price p on x: sum(t^2) - p * sum(t x);
        // the larger p * sum(t x) fits better.
        if (open_only * m_to >= byte_only * m_tb) {
            per_open = open_only;
            per_byte = 0;
        } else {
            per_open = 0;
            per_byte = byte_only;
        }
    }
    if (!(per_open > 0 || per_byte > 0)) {
        return std::nullopt;
    }
    return per_open * opens_left + per_byte * bytes_left;
}

Progress::Progress(EventSink& events, Clock clock)
    : m_events(events),
      m_listening(dynamic_cast<const NullEventSink*>(&events) == nullptr),
      m_clock(std::move(clock)),
      m_started(m_clock()) {}

void Progress::send(double progress, std::string message) {
    if (!m_listening) {
        return;
    }
    m_events.emit("scan-progress", Json(ScanProgress{progress, std::move(message), m_files_found, m_bytes_to_hash,
                                                     m_bytes_hashed, m_files_to_open, m_files_opened, estimate()}));
}

bool Progress::due() const {
    // duration_cast truncates: whole milliseconds, rounded down.
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - m_started) > throttle;
}

void Progress::restart_timer() { m_started = m_clock(); }

double Progress::reading_done() const {
    const auto part = [](std::uint64_t done, std::uint64_t all) {
        return all == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(all);
    };
    return (part(m_files_opened, m_files_to_open) + part(m_bytes_hashed, m_bytes_to_hash)) / 2;
}

void Progress::reading_begins() { m_reading_began = m_clock(); }

std::optional<double> Progress::estimate() {
    if (!m_reading_began) {
        return std::nullopt;
    }
    const double seconds = std::chrono::duration<double>(m_clock() - *m_reading_began).count();
    m_remaining.add_sample(seconds, static_cast<double>(m_files_opened), static_cast<double>(m_bytes_hashed));
    if (m_files_opened >= m_files_to_open && m_bytes_hashed >= m_bytes_to_hash) {
        return 0.0;
    }
    return m_remaining.seconds_left(static_cast<double>(m_files_to_open - m_files_opened),
                                    static_cast<double>(m_bytes_to_hash - m_bytes_hashed));
}

}  // namespace tws::scan
