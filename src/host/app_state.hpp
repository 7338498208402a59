#pragma once
// The state that the backend commands share: the file actions' cancel flag,
// the files of the latest scan's answer, and what the actions have put away
// since.

#include "core/cancel_flag.hpp"
#include "host/action_trail.hpp"
#include "host/result_paths.hpp"

namespace tws {

struct AppState {
    CancelFlag cancel_flag = make_cancel_flag();
    ResultPaths result_paths;
    ActionTrail action_trail;
    // In the application the file actions act only on files of the results
    // list, as the scan recorded them. twinsweep-cli's invoke, which starts
    // from no list, acts on what it is given.
    bool actions_limited_to_results = false;
};

}  // namespace tws
