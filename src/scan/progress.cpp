#include "scan/progress.hpp"

#include <utility>

namespace tws::scan {

namespace {
constexpr std::chrono::milliseconds throttle{300};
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
    m_events.emit("scan-progress",
                  Json(ScanProgress{progress, std::move(message), m_files_found, m_bytes_to_hash, m_bytes_hashed}));
}

bool Progress::due() const {
    // duration_cast truncates: whole milliseconds, rounded down.
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - m_started) > throttle;
}

void Progress::restart_timer() { m_started = m_clock(); }

}  // namespace tws::scan
