#pragma once
// The process-wide cancellation flag of the file actions. cancel_action sets
// it; each file action clears it when it starts and reads it before every
// file. Shared by reference count so a running action keeps it alive.

#include <atomic>
#include <memory>

namespace tws {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

inline CancelFlag make_cancel_flag() { return std::make_shared<std::atomic<bool>>(false); }

}  // namespace tws
