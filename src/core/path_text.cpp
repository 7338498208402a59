#include "core/path_text.hpp"

#include <glib.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace tws {

namespace {
struct GFreeDeleter {
    void operator()(gchar* p) const noexcept { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
}  // namespace

bool is_valid_utf8(std::string_view path_bytes) {
    return g_utf8_validate_len(path_bytes.data(), static_cast<gsize>(path_bytes.size()), nullptr) != 0;
}

std::string path_text(std::string_view path_bytes) {
    if (is_valid_utf8(path_bytes)) {
        return std::string(path_bytes);
    }
    GCharPtr valid(g_utf8_make_valid(path_bytes.data(), static_cast<gssize>(path_bytes.size())));
    return std::string(valid.get());
}

std::string join_path(std::string_view root, std::string_view name) {
    std::string joined(root);
    if (joined.empty() || joined.back() != '/') {
        joined += '/';
    }
    joined += name;
    return joined;
}

std::string_view file_name(std::string_view path) {
    const auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..") {
        return {};
    }
    return name;
}

std::string_view parent_path(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    if (slash == 0) {
        return path.substr(0, 1);
    }
    return path.substr(0, slash);
}

FolderAndName split_path(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    std::string_view folder = parent_path(path);
    if (folder.empty()) folder = ".";
    std::string_view name = file_name(path);
    return FolderAndName{std::string(folder), std::string(name)};
}

Extension file_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    return Extension{true, name.substr(dot + 1)};
}

std::string to_upper(std::string_view utf8_text) {
    GCharPtr upper(g_utf8_strup(utf8_text.data(), static_cast<gssize>(utf8_text.size())));
    return std::string(upper.get());
}

std::string normalised_path(std::string_view path) {
    std::string absolute;
    if (path.empty() || path.front() != '/') {
        std::error_code error;
        absolute = std::filesystem::current_path(error).string();
        absolute += '/';
    }
    absolute.append(path);
    std::vector<std::string_view> parts;
    std::string_view rest = absolute;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    std::string normal;
    for (const std::string_view part : parts) {
        normal += '/';
        normal.append(part);
    }
    return normal.empty() ? "/" : normal;
}

}  // namespace tws
