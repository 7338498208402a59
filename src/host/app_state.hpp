#pragma once
// The one piece of state that the backend commands share.

#include "core/cancel_flag.hpp"

namespace tws {

struct AppState {
    CancelFlag cancel_flag = make_cancel_flag();
};

}  // namespace tws
