// An App lives until the process ends: pool threads and pending replies may
// use it at any time, so nothing may destroy it, not even by accident.

#include "shell/app.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

TEST(AppLifetime, CannotBeDestroyedCopiedOrOwned) {
    static_assert(!std::is_destructible_v<shell::App>);
    static_assert(!std::is_copy_constructible_v<shell::App>);
    static_assert(std::is_same_v<decltype(shell::App::create(shell::AppConfig{})), tws::Expected<shell::App*>>);
    SUCCEED();
}

}  // namespace
