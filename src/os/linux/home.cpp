/*
 * Finds the user's home folder and, from it or from the environment, the home trash. Both
 * functions only work out a path and do not check that it exists.
 */
#include "os/home.hpp"

#include "core/path_text.hpp"
#include "os/linux/home_trash.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tws::os {

// An empty HOME counts as unset; the password database is asked next.
std::optional<std::string> home_dir() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the environment is not changed while the app runs
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home);
    }
    // sysconf answers -1 when it knows no limit, hence the fallback size.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 even when the user has no entry; only a null found tells.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0') {
        // pw_dir points into buffer, so the text is copied before the buffer goes.
        return std::string(found->pw_dir);
    }
    return std::nullopt;
}

std::optional<std::string> home_trash_path() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the environment is not changed while the app runs
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return join_path(data, "Trash");
    }
    const auto home = home_dir();
    if (!home) return std::nullopt;
    return join_path(*home, ".local/share/Trash");
}

}  // namespace tws::os
