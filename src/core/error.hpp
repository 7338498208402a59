#pragma once
// The one error type of the backend: a message text, carried as a value.
// errno and GError are turned into an Error where they arise, with the path
// concerned, so callers above only ever see text, and, where they must act on
// the kind of failure, a named condition instead of a system code: a platform
// other than Linux fills in the same conditions.

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tws {

// The failures that callers above the operating-system layer tell apart.
enum class ErrorCondition : unsigned char {
    other,
    name_taken,         // an entry of that name exists already
    other_file_system,  // the operation does not cross file systems
    changed_meanwhile,  // the entry is no longer the file it was described as
    too_many_links,     // the file has as many names as its file system allows
    not_supported,      // the file system cannot do this at all
    not_found,          // the entry or a folder of its path does not exist
};

struct Error {
    std::string message;
    ErrorCondition condition = ErrorCondition::other;

    [[nodiscard]] bool is(ErrorCondition expected) const { return condition == expected; }
};

// "No such file or directory (os error 2)": the system message, then the code.
std::string os_error_text(int errno_value);

// An operating-system failure on a path, rendered as "<os error text>: <path>"
// where a path is given, with its condition.
Error os_error(int errno_value, const std::string& path = {});

// The error with ": <path>" added to its message (nothing when path is empty).
Error error_at(Error error, std::string_view path);

// A value or an Error. Small on purpose: C++20 has no std::expected.
template <typename T>
class Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}      // NOLINT(google-explicit-constructor)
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
