#pragma once
// The state that the backend commands share: the file actions' cancel flag,
// and the files of the latest scan's answer.

#include "core/cancel_flag.hpp"
#include "host/result_paths.hpp"

namespace tws {

struct AppState {
    CancelFlag cancel_flag = make_cancel_flag();
    ResultPaths result_paths;
};

}  // namespace tws
