/*
 * Decides which rule, if any, protects a file, by comparing path text once its real folder is
 * known. of_path resolves that folder from the path, of_entry from an opened folder; both go
 * through of_file to of_real_file, which runs of_location on the real and the given path and keeps
 * the stronger answer. The constructor prepares the chosen folders, and the queries leave the
 * object unchanged.
 */
#include "os/protected_locations.hpp"

#include "core/path_text.hpp"
#include "core/system.hpp"
#include "os/file_status.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tws::os {

namespace {

// The size check comes first because std::equal reads as many characters of b as a has. Only A to
// Z are folded, whatever the locale; other bytes must match exactly.
bool same_ascii_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Compares whole names, so ".github" is no store.
bool is_store_folder_name(std::string_view name) {
    static constexpr std::array<std::string_view, 4> stores{".git", ".hg", ".svn", ".bzr"};
    return std::any_of(stores.begin(), stores.end(),
                       [&](std::string_view store) { return same_ascii_name(name, store); });
}

// Inside a store folder at any depth, or the .git file of a worktree or submodule.
bool in_repository_store(std::string_view path) {
    std::string_view rest = path.substr(std::min(system::root_length(path), path.size()));
    while (!rest.empty()) {
        // Without a further separator, end becomes rest.size(), which marks the last component.
        const std::size_t end = std::min(first_separator(rest), rest.size());
        const std::string_view component = rest.substr(0, end);
        const bool last = end == rest.size();
        // The last component is the file itself, and there only ".git" counts: /src/.git and
        // /src/.hg/store match, /src/.hg does not.
        if (last ? same_ascii_name(component, ".git") : is_store_folder_name(component)) return true;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

// The order in which the rules are tried; none last.
int rank(Protection protection) {
    // A lower number wins. The enumerators cannot be compared directly, as Protection declares
    // system before package.
    switch (protection) {
        case Protection::package:
            return 0;
        case Protection::system:
            return 1;
        case Protection::repository:
            return 2;
        case Protection::chosen:
            return 3;
        case Protection::none:
            break;
    }
    return 4;
}

// Whether normalised_path would give the path back unchanged: absolute, the
// preferred separator alone, no empty, "." or ".." component, nothing after
// the last one.
bool is_normalised(std::string_view path) {
    const std::size_t root = system::root_length(path);
    if (root == 0) return false;
    if (path.size() == root) return true;
    for (std::size_t i = 0; i < root; ++i) {
        if (system::is_separator(path[i]) && path[i] != system::preferred_separator()) return false;
    }
    std::string_view rest = path.substr(root);
    for (;;) {
        const std::size_t end = first_separator(rest);
        const std::string_view component = rest.substr(0, end);
        // A doubled or trailing separator shows up as an empty component: "/a/b/" leaves nothing
        // after "b/" and is refused.
        if (component.empty() || component == "." || component == "..") return false;
        if (end == std::string_view::npos) return true;
        if (rest[end] != system::preferred_separator()) return false;
        rest.remove_prefix(end + 1);
    }
}

}  // namespace

std::string_view protection_code(Protection protection) {
    switch (protection) {
        case Protection::system:
            return "system";
        case Protection::package:
            return "package";
        case Protection::repository:
            return "repository";
        case Protection::chosen:
            return "chosen";
        case Protection::none:
            break;
    }
    return {};
}

ProtectedLocations::ProtectedLocations(const std::vector<std::string>& chosen_folders)
    : ProtectedLocations(system_locations(), chosen_folders) {}

ProtectedLocations::ProtectedLocations(std::shared_ptr<const SystemLocations> system,
                                       const std::vector<std::string>& chosen_folders)
    : m_system(std::move(system)) {
    for (const std::string& folder : chosen_folders) {
        // A NUL would cut the path short in a system call, which would then resolve a different
        // folder.
        if (folder.empty() || folder.find('\0') != std::string::npos) continue;
        m_chosen.push_back(normalised_path(folder));
        // Links are resolved once, here: a chosen link that is pointed elsewhere later still
        // protects its old target until a new object is made. A folder that cannot be resolved is
        // kept as given only.
        if (auto real = real_path(folder)) m_chosen.push_back(std::move(*real));
    }
    // std::unique drops only equal neighbours, hence the sort. A folder whose real path equals its
    // given one is then stored once.
    std::sort(m_chosen.begin(), m_chosen.end());
    m_chosen.erase(std::unique(m_chosen.begin(), m_chosen.end()), m_chosen.end());
}

Protection ProtectedLocations::of_location(std::string_view path) const {
    // An empty path stands for an unknown location and matches no rule.
    if (path.empty()) return Protection::none;
    if (m_system) {
        // The rules are tried in the order rank gives them, so the first hit is the strongest for
        // this path. Without a SystemLocations object this rule is skipped.
        if (const Protection owner = m_system->owner_of(path); owner != Protection::none) return owner;
    }
    if (in_repository_store(path)) return Protection::repository;
    if (std::any_of(m_chosen.begin(), m_chosen.end(),
                    [&](const std::string& folder) { return is_within(path, folder); })) {
        return Protection::chosen;
    }
    return Protection::none;
}

Protection ProtectedLocations::of_file(std::string_view real_folder, std::string_view name,
                                       std::string_view given_path) const {
    // With no real folder, joining would give a path that was never resolved, so the given path
    // alone is judged.
    if (real_folder.empty() || name.empty()) return of_real_file({}, given_path);
    return of_real_file(join_path(real_folder, name), given_path);
}

Protection ProtectedLocations::of_real_file(std::string_view real_path, std::string_view given_path) const {
    // For a real path in a system folder and a given path inside a .git folder, the ranks are 1
    // and 2, so the result is system.
    const Protection by_real = of_location(real_path);
    Protection by_given = Protection::none;
    if (!given_path.empty() && given_path.find('\0') == std::string_view::npos) {
        // Most files are named by their real location already.
        if (is_normalised(given_path)) {
            // Equal text would give the same answer, so the second lookup is saved; by_given stays
            // none, which ranks last and lets by_real stand.
            if (given_path != real_path) by_given = of_location(given_path);
        } else if (const std::string given = normalised_path(given_path); given != real_path) {
            // Only a path that is not normalised pays for building a new string.
            by_given = of_location(given);
        }
    }
    // The first rule that holds on either path: a system rule wins over the
    // others, and a package listing over a system folder.
    return rank(by_real) <= rank(by_given) ? by_real : by_given;
}

Protection ProtectedLocations::of_path(std::string_view path) const {
    const FolderAndName parts = split_path(path);
    // Only the folder is resolved; the name is joined on afterwards, so a link as last component
    // is not followed.
    const auto real_folder = real_path(parts.folder);
    return of_file(real_folder ? std::string_view(*real_folder) : std::string_view(), parts.name, path);
}

Protection ProtectedLocations::of_entry(const Folder& folder, std::string_view name,
                                        std::string_view given_path) const {
    auto real_folder = real_path_of(folder);
    // Fallback when the opened folder cannot tell its location. It is weaker, as the path may lead
    // to another folder by now.
    if (!real_folder) real_folder = real_path(split_path(given_path).folder);
    return of_file(real_folder ? std::string_view(*real_folder) : std::string_view(), name, given_path);
}

}  // namespace tws::os
