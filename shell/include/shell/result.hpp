#pragma once
// What every fallible call of the shell returns: a value, or an error made of
// a code (for the code that handles it) and a message (for the person, and
// the text a page's promise rejects with).

#include "base/json.hpp"

#include <cassert>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace shell {

// The page's values: base's JSON, key order kept.
using tws::Json;

enum class ErrorCode {
    invalid_message,    // the page's message is not a well-formed call
    invalid_arguments,  // an operation's arguments are missing, unknown or mistyped
    permission_denied,  // the window may not call the operation
    unknown_operation,  // no service offers the operation
    not_found,          // no such command, window or asset
    not_allowed,        // outside what the page may write, or not from an own page
    system,             // the operating system refused
    unavailable,        // no display, no desktop folder, ...
    failed,             // a command or start-up step failed
};

struct Error {
    ErrorCode code = ErrorCode::failed;
    std::string message;

    friend bool operator==(const Error&, const Error&) = default;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}      // NOLINT(google-explicit-constructor)
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() {
        assert(ok());
        return std::get<0>(m_state);
    }
    const T& value() const {
        assert(ok());
        return std::get<0>(m_state);
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    [[nodiscard]] const Error& error() const {
        assert(!ok());
        return std::get<1>(m_state);
    }

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const Error& error() const {
        assert(m_failed);
        return m_error;
    }

private:
    Error m_error;
    bool m_failed = false;
};

using Status = Result<void>;

// The answer to one call from a page: its JSON value or the error that
// rejects the page's promise with the message.
using Reply = Result<Json>;

// Answers one call; callable from any thread, once. The answer reaches the
// page on the main thread.
using Responder = std::function<void(Reply)>;

}  // namespace shell
