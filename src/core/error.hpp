#pragma once
// The one error type of the backend: a message text, carried as a value.
// errno and GError are turned into an Error where they arise, with the path
// concerned, so callers above only ever see text.

#include <string>
#include <utility>
#include <variant>

namespace tws {

struct Error {
    std::string message;
};

// "No such file or directory (os error 2)": the system message, then the code.
std::string os_error_text(int errno_value);

// An operating-system failure on a path, rendered as "<os error text>: <path>"
// where a path is given.
Error os_error(int errno_value, const std::string& path = {});

// A value or an Error. Small on purpose: C++20 has no std::expected.
template <typename T>
class Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
    Expected(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool has_value() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    // Precondition: has_value().
    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Precondition: !has_value().
    [[nodiscard]] const Error& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// Success without a value.
struct Ok {};
using Status = Expected<Ok>;

}  // namespace tws
