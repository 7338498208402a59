#pragma once
// An environment variable set for as long as the object lives; then it has
// its old value again, or is unset when it had none. Not for while other
// threads of the test read the environment.

#include "support/platform.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace tws::test {

class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value) : m_name(std::move(name)) {
        if (const char* previous = std::getenv(m_name.c_str())) m_previous = previous;
        platform::set_environment(m_name, value.c_str());
    }
    ~ScopedEnvironment() { platform::set_environment(m_name, m_previous ? m_previous->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

}  // namespace tws::test
