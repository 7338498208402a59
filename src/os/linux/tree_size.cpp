#include "os/tree_size.hpp"

#include <ftw.h>
#include <sys/stat.h>

#include <cstdlib>

namespace tws::os {

namespace {
// nftw takes a plain function; the sum of the walk running on this thread.
thread_local std::uint64_t t_bytes = 0;

int add_regular_file(const char* /*path*/, const struct stat* info, int type, FTW* /*position*/) {
    if (type == FTW_F && S_ISREG(info->st_mode)) {
        t_bytes += static_cast<std::uint64_t>(info->st_size);
    }
    return 0;  // unreadable entries (FTW_DNR, FTW_NS) are passed over
}
}  // namespace

std::uint64_t regular_file_bytes_below(const std::string& folder) {
    t_bytes = 0;
    // FTW_PHYS: links are reported as links, never followed.
    constexpr int open_folders = 16;
    // The folder itself is followed when it is a link; nftw would not enter it.
    std::string start = folder;
    struct stat own {};
    if (::lstat(folder.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
        char* resolved = ::realpath(folder.c_str(), nullptr);
        if (resolved == nullptr) return 0;
        start = resolved;
        std::free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath allocates with malloc
    }
    // NOLINTNEXTLINE(concurrency-mt-unsafe): safe without FTW_CHDIR; the sum is per thread
    ::nftw(start.c_str(), add_regular_file, open_folders, FTW_PHYS);
    return t_bytes;
}

}  // namespace tws::os
