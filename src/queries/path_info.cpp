#include "os/tree_size.hpp"
#include "queries/queries.hpp"

#include <sys/stat.h>

namespace tws {

void to_json(Json& json, const PathInfo& info) {
    json = Json::object();
    json["is_dir"] = info.is_dir;
    json["size"] = info.size;
}

std::optional<PathInfo> get_path_info(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode)) {
        return PathInfo{false, static_cast<std::uint64_t>(info.st_size)};
    }
    return PathInfo{true, os::regular_file_bytes_below(path)};
}

}  // namespace tws
