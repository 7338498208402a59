#pragma once
// An environment variable set (or, given nullopt, unset) for one scope, for
// the code under test that reads it on every call; then it has its old value
// again, or is unset when it had none. Not for while other threads of the
// test read the environment.

#include "support/platform.hpp"

#include <cstdlib>
#include <optional>
#include <string>

namespace tws::test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        platform::set_environment(m_name, value ? value->c_str() : nullptr);
    }
    ~ScopedEnv() { platform::set_environment(m_name, m_old ? m_old->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace tws::test
