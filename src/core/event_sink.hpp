#pragma once
// Where the engine's events go: the desktop shell broadcasts them to every
// page, the command line prints them. A sink never reports a failed delivery
// back: an event that cannot be delivered is dropped and the work goes on.

#include "base/json.hpp"

#include <string_view>

namespace tws {

class EventSink {
public:
    virtual ~EventSink() = default;
    // May be called from any thread.
    virtual void emit(std::string_view event, const Json& payload) = 0;
};

class NullEventSink final : public EventSink {
public:
    void emit(std::string_view /*event*/, const Json& /*payload*/) override {}
};

}  // namespace tws
