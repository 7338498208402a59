#include "shell/file_scope.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace shell {

namespace {

std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) {
            parts.emplace_back(path.substr(start, end - start));
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return parts;
}

std::string parent_of(const std::string& resolved) {
    const auto slash = resolved.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : resolved.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool is_within(const std::string& path, const std::string& folder) {
    if (folder == "/") {
        return true;
    }
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

}  // namespace

std::optional<std::string> resolve_path(std::string_view path) {
    if (path.empty() || path.front() != '/') {
        return std::nullopt;
    }
    std::string resolved = "/";
    for (const std::string& part : split_components(path)) {
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            resolved = parent_of(resolved);
            continue;
        }
        // Every step is looked at again: ".." after a missing part can lead
        // back into folders that exist and hold links.
        std::string next = joined(resolved, part);
        struct stat info {};
        if (lstat(next.c_str(), &info) == 0) {
            const std::unique_ptr<char, decltype(&std::free)> real(realpath(next.c_str(), nullptr), &std::free);
            if (!real) {
                return std::nullopt;  // a dangling link or an unreadable folder on the way
            }
            resolved = real.get();
            continue;
        }
        if (errno != ENOENT) {
            return std::nullopt;
        }
        resolved = std::move(next);
    }
    return resolved;
}

void FileScope::allow_tree(std::string_view folder) {
    if (auto resolved = resolve_path(folder)) {
        m_trees.push_back(std::move(*resolved));
    }
}

void FileScope::allow_file(std::string_view file) {
    if (auto resolved = resolve_path(file)) {
        m_files.push_back(std::move(*resolved));
    }
}

bool FileScope::allows(std::string_view path) const {
    const auto resolved = resolve_path(path);
    if (!resolved) {
        return false;
    }
    for (const std::string& file : m_files) {
        if (*resolved == file) {
            return true;
        }
    }
    for (const std::string& tree : m_trees) {
        if (is_within(*resolved, tree)) {
            return true;
        }
    }
    return false;
}

std::string scope_error_text(std::string_view path) { return "path not allowed: " + std::string(path); }

}  // namespace shell
