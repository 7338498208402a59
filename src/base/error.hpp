#pragma once
// The one error type of the backend and the shell: a message for the person,
// the system's own code, a named condition for the code that must act on the
// kind of failure, and the path concerned. errno, Windows error codes and
// GError are turned into an Error where they arise; callers above look at the
// condition, never at a platform's code.

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tws {

// The failures that callers tell apart. A platform maps its own codes onto
// these (condition_of), so the layers above never compare system codes.
enum class ErrorCondition : unsigned char {
    other,
    permission_denied,  // the system refused access
    not_found,          // the entry or a folder of its path does not exist
    name_taken,         // an entry of that name exists already
    other_file_system,  // the operation does not cross file systems
    changed_meanwhile,  // the entry is no longer the file it was described as
    is_link,            // a link met where none is followed
    too_many_links,     // the file has as many names as its file system allows
    not_supported,      // the file system cannot do this at all
    // The shell's refusals of what a page asks.
    invalid_message,    // the page's message is not a well-formed call
    invalid_arguments,  // an operation's arguments are missing, unknown or mistyped
    unknown_operation,  // no service offers the operation
    not_allowed,        // outside what the page may write, or not from an own page
    unavailable,        // no display, no desktop folder, ...
};

struct Error {
    std::string message;
    ErrorCondition condition = ErrorCondition::other;
    // The system's code (errno on Linux, a system error code on Windows); 0
    // when the failure is not the system's.
    int code = 0;
    // The path the failure concerns; empty when there is none.
    std::string path{};
    // The stable code of a failure that the layer which made it names itself
    // (an action's refusal: "kept_copy_gone"), as answers carry it; empty for
    // the system's failures. Points at a table of that layer's codes.
    std::string_view reason{};

    [[nodiscard]] bool is(ErrorCondition expected) const { return condition == expected; }
    friend bool operator==(const Error&, const Error&) = default;
};

// The system's message for one of its codes, as it words it.
std::string system_message(int code);

// What a system code means to the callers above.
ErrorCondition condition_of(int code);

// "No such file or directory (os error 2)": the system message, then the code.
std::string os_error_text(int code);

// A system failure on a path, with its code and condition; the message is
// "<os error text>: <path>" where a path is given.
Error os_error(int code, const std::string& path = {});

// The error with ": <path>" added to its message (nothing when path is empty),
// and the path kept where the error named none yet.
Error error_at(Error error, std::string_view path);

// A value or an Error. Small on purpose: C++20 has no std::expected.
template <typename T>
class [[nodiscard]] Expected {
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

    // The value, or fallback when there is an error.
    template <typename U>
    [[nodiscard]] T value_or(U&& fallback) const& {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

    // Precondition: !has_value().
    [[nodiscard]] const Error& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// Success without a value.
struct Ok {};
using Status = Expected<Ok>;

}  // namespace tws
