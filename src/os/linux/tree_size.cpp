#include "os/tree_size.hpp"

#include <ftw.h>
#include <sys/stat.h>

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
    // The trailing "/" makes a link given as the folder itself be followed.
    const std::string start = folder.ends_with('/') ? folder : folder + "/";
    ::nftw(start.c_str(), add_regular_file, open_folders, FTW_PHYS);
    return t_bytes;
}

}  // namespace tws::os
