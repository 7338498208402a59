/*
 * Takes paths apart and puts them together as plain text, asking tws::system what a separator is
 * and where the root ends, so the same code serves both platforms. The separator searches carry
 * file_name and parent_path, and split_path builds on those two. normalised_path produces the form
 * that is_within compares; it asks the system for the working folder only when the path is
 * relative.
 */
#include "core/path_text.hpp"

#include "core/system.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tws {

bool is_valid_utf8(std::string_view path_bytes) { return system::is_valid_utf8(path_bytes); }

std::string path_text(std::string_view path_bytes) {
    if (is_valid_utf8(path_bytes)) {
        return std::string(path_bytes);
    }
    return system::valid_utf8(path_bytes);
}

std::string join_path(std::string_view root, std::string_view name) {
    std::string joined(root);
    if (joined.empty() || !system::is_separator(joined.back())) {
        joined += system::preferred_separator();
    }
    joined += name;
    return joined;
}

std::size_t first_separator(std::string_view path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (system::is_separator(path[i])) return i;
    }
    return std::string_view::npos;
}

std::size_t last_separator(std::string_view path) {
    // i stays one above the index looked at, so the unsigned counter can stop at 0 without
    // wrapping round.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (system::is_separator(path[i - 1])) return i - 1;
    }
    return std::string_view::npos;
}

std::string_view file_name(std::string_view path) {
    const auto slash = last_separator(path);
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // "." and ".." stand for folders and not for an entry in one, so "a/.." has no name to act on.
    if (name == "." || name == "..") {
        return {};
    }
    return name;
}

std::string_view parent_path(std::string_view path) {
    const auto slash = last_separator(path);
    if (slash == std::string_view::npos) {
        return {};
    }
    const std::size_t root = system::root_length(path);
    // A separator inside the root belongs to the result: "/a" has its slash at 0, below the root
    // length 1, and gives "/", while "/a/b" gives "/a".
    if (slash < root) {
        return path.substr(0, root);
    }
    return path.substr(0, slash);
}

FolderAndName split_path(std::string_view path) {
    // Trailing separators are dropped only down to the root: "a/b//" becomes "a/b", but "/" stays
    // whole.
    const std::size_t keep = std::max<std::size_t>(system::root_length(path), 1);
    while (path.size() > keep && system::is_separator(path.back())) path.remove_suffix(1);
    std::string_view folder = parent_path(path);
    if (folder.empty()) folder = ".";
    std::string_view name = file_name(path);
    return FolderAndName{std::string(folder), std::string(name)};
}

Extension file_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    // ".profile" has no extension, "a.tar.gz" has "gz", and "a." has one that is present but
    // empty.
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    return Extension{true, name.substr(dot + 1)};
}

std::string to_upper(std::string_view utf8_text) { return system::to_upper(utf8_text); }

std::string normalised_path(std::string_view path) {
    std::string absolute;
    if (system::root_length(path) == 0) {
        std::error_code error;
        const std::u8string working = std::filesystem::current_path(error).u8string();
        absolute.assign(working.begin(), working.end());
        absolute += system::preferred_separator();
    }
    absolute.append(path);
    const std::size_t root = system::root_length(absolute);
    std::string normal;
    // Rewrites the root's separators to the preferred one, so that "C:/" and "C:\" compare equal
    // on Windows.
    for (const char c : std::string_view(absolute).substr(0, root)) {
        normal += system::is_separator(c) ? system::preferred_separator() : c;
    }
    // The parts are views into absolute, which must not change until they have been joined.
    std::vector<std::string_view> parts;
    std::string_view rest = std::string_view(absolute).substr(root);
    while (!rest.empty()) {
        const std::size_t end = std::min(first_separator(rest), rest.size());
        const std::string_view part = rest.substr(0, end);
        if (part == "..") {
            // A ".." with nothing left to remove is dropped, so it cannot climb above the root:
            // "/../a" becomes "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    // "/a//b/../c/" has the root "/" and leaves the parts a and c, which gives "/a/c"; a root that
    // already ends in a separator gets no second one.
    for (const std::string_view part : parts) {
        if (!normal.empty() && !system::is_separator(normal.back())) normal += system::preferred_separator();
        normal.append(part);
    }
    return normal.empty() ? std::string(1, system::preferred_separator()) : normal;
}

bool is_within(std::string_view path, std::string_view folder) {
    if (!path.starts_with(folder)) return false;
    // The prefix must end at a component: "/data/ab" is not within "/data/a", as a "b" follows. A
    // root is exempt because it already ends where a component starts.
    return path.size() == folder.size() || system::root_length(folder) == folder.size() ||
           system::is_separator(path[folder.size()]);
}

}  // namespace tws
