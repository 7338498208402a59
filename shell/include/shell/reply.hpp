#pragma once
// What every fallible call of the shell returns: base's Expected, whose Error
// carries a condition (for the code that handles it) and a message (for the
// person, and the text a page's promise rejects with).

#include "base/error.hpp"
#include "base/json.hpp"

#include <functional>

namespace shell {

using tws::Error;
using tws::ErrorCondition;
using tws::Expected;
using tws::Json;
using tws::Ok;
using tws::Status;

// The answer to one call from a page: its JSON value or the error that
// rejects the page's promise with the message.
using Reply = Expected<Json>;

// Answers one call; callable from any thread, once. The answer reaches the
// page on the main thread.
using Responder = std::function<void(Reply)>;

}  // namespace shell
