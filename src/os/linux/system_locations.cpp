/*
 * Decides whether a path belongs to a package, to the system or to neither. The
 * LinuxSystemLocations constructor gathers everything once: the root, the sorted hashes of the
 * packages' paths, the Flatpak folders and the top-level links. owner_of then only reads these,
 * cutting the root off the path before it asks listed and in_system_folder. real_path_of stands
 * apart and tells where an open folder lies now.
 */
#include "os/linux/system_locations.hpp"

#include "base/descriptor.hpp"
#include "core/path_text.hpp"
#include "os/file_status.hpp"
#include "os/home.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace tws::os {

namespace {

// Only hashes are kept, not the paths, so a match means equal hashes. std::hash is stable only
// within one run, so the values must not be stored.
std::uint64_t path_hash(std::string_view path) { return std::hash<std::string_view>{}(path); }

// Appends the hash of every line of one list file.
void hash_lines(int folder, const char* name, std::string& buffer, std::vector<std::uint64_t>& hashes) {
    // O_NOFOLLOW refuses a link in place of the list, and the fstat check looks at the opened file
    // itself, not at the name again.
    const Descriptor file(::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat st {};
    if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // The spare byte lets the read that finds the end run without growing the buffer: a 10-byte
    // file gets 11 bytes, and the second read asks for one and receives none. Should the file have
    // grown, the loop doubles the buffer.
    buffer.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t length = 0;
    for (;;) {
        if (length == buffer.size()) buffer.resize(buffer.size() * 2);
        const ssize_t got = ::read(file.get(), buffer.data() + length, buffer.size() - length);
        if (got <= 0) break;
        length += static_cast<std::size_t>(got);
    }
    std::string_view rest(buffer.data(), length);
    while (!rest.empty()) {
        // Without a newline find gives npos, which min turns into the rest of the text, so a last
        // line without one still counts. Empty lines are skipped.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        if (end > 0) hashes.push_back(path_hash(rest.substr(0, end)));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
}

// dpkg keeps one <package>.list per installed package (<package>:<arch>.list
// for multi-arch ones), one path a line.
std::vector<std::uint64_t> read_package_lists(const std::string& folder_path) {
    std::vector<std::uint64_t> hashes;
    const Descriptor folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return hashes;
    // closedir closes the descriptor the listing was made from, so it gets a duplicate; folder
    // stays open for the openat calls in hash_lines.
    DIR* listing = ::fdopendir(::dup(folder.get()));
    if (listing == nullptr) return hashes;
    std::string buffer;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(static_cast<const char*>(entry->d_name));
        if (name.size() > 5 && name.ends_with(".list")) hash_lines(folder.get(), entry->d_name, buffer, hashes);
    }
    ::closedir(listing);
    // listed searches with binary_search, which needs this order. Packages share folders such as
    // /usr, so many hashes occur more than once.
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    return hashes;
}

bool is_system_folder_name(std::string_view name) {
    static constexpr std::array<std::string_view, 11> folders{"usr", "etc", "boot", "opt",  "srv", "snap",
                                                              "nix", "gnu", "bin",  "sbin", "var"};
    // The prefix test covers lib, lib32 and lib64 alike.
    return name.starts_with("lib") || std::find(folders.begin(), folders.end(), name) != folders.end();
}

// The path's first component and what follows it ("/usr/lib/x": "usr", "lib/x").
std::pair<std::string_view, std::string_view> first_component(std::string_view path) {
    path.remove_prefix(std::min<std::size_t>(1, path.size()));
    const std::size_t slash = path.find('/');
    // A top-level path such as "/usr" has an empty second part, which in_system_folder relies on.
    if (slash == std::string_view::npos) return {path, {}};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// The root is resolved because owner_of compares it with resolved paths; one that cannot be
// resolved is only normalised.
LinuxSystemLocations::LinuxSystemLocations(const LinuxSystemLayout& layout) {
    const std::string root = real_path(layout.root).value_or(normalised_path(layout.root));
    // m_root stays empty for "/", so cutting off m_root.size() characters leaves the leading slash
    // in place: "/usr/x" stays whole, and under the root "/mnt/a" the path "/mnt/a/usr/x" also
    // becomes "/usr/x".
    if (root != "/") m_root = root;
    m_listed = read_package_lists(layout.package_lists);
    if (!layout.home.empty()) {
        const std::string flatpak = join_path(layout.home, ".local/share/flatpak");
        // Both spellings are kept: the resolved one matches when a link lies on the way, and the
        // plain one remains when the folder cannot be resolved.
        m_flatpak.push_back(normalised_path(flatpak));
        if (auto real = real_path(flatpak)) m_flatpak.push_back(std::move(*real));
    }
    // Top-level links to folders of the tree (/lib -> usr/lib).
    DIR* listing = ::opendir(root.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name(static_cast<const char*>(entry->d_name));
        if (name == "." || name == "..") continue;
        const std::string path = join_path(root, name);
        const auto own = link_status_of(path);
        if (!own || own->kind != FileKind::link) continue;
        const auto target = real_path(path);
        if (!target) continue;
        const auto status = status_of(*target);
        // Links to files, and links that lead out of the root, give no alias.
        if (!status || status->kind != FileKind::folder || !is_within(*target, root)) continue;
        // With /lib -> usr/lib the pair is "/usr/lib" and "/lib". A link to the root itself is
        // left out, as it would match every path.
        std::string inside = target->substr(m_root.size());
        if (!inside.empty() && inside != "/") m_aliases.emplace_back(std::move(inside), "/" + name);
    }
    ::closedir(listing);
}

// A package may list "/lib/x" while the file's real path is "/usr/lib/x". When the path itself is
// not known, each alias whose folder holds it is put in front of the remainder, and that spelling
// is looked up as well.
bool LinuxSystemLocations::listed(std::string_view system_path) const {
    const auto known = [&](std::string_view path) {
        return std::binary_search(m_listed.begin(), m_listed.end(), path_hash(path));
    };
    if (m_listed.empty()) return false;
    if (known(system_path)) return true;
    return std::any_of(m_aliases.begin(), m_aliases.end(), [&](const auto& alias) {
        const auto& [real, listed_as] = alias;
        // The linked folder itself is not translated, only what lies below it.
        if (!is_within(system_path, real) || system_path.size() == real.size()) return false;
        return known(listed_as + std::string(system_path.substr(real.size())));
    });
}

// A top-level folder itself does not count, only its contents.
bool LinuxSystemLocations::in_system_folder(std::string_view system_path) const {
    const auto [top, below] = first_component(system_path);
    if (below.empty() || !is_system_folder_name(top)) return false;
    // "/var/lib/x" counts, "/var/tmp" and "/var/tmp/x" do not; the slash in "tmp/" keeps
    // "/var/tmpfiles/x" counted.
    return top != "var" || !(below == "tmp" || below.starts_with("tmp/"));
}

Protection LinuxSystemLocations::owner_of(std::string_view real_path) const {
    // Outside the system's tree (a test's fixture) only the person's own
    // Flatpak folder counts.
    if (m_root.empty() || (is_within(real_path, m_root) && real_path.size() > m_root.size())) {
        // Packages are asked first, because their files mostly lie in system folders too and would
        // otherwise be reported as system.
        const std::string_view system_path = real_path.substr(m_root.size());
        if (listed(system_path)) return Protection::package;
        if (in_system_folder(system_path)) return Protection::system;
    }
    if (std::any_of(m_flatpak.begin(), m_flatpak.end(),
                    [&](const std::string& folder) { return is_within(real_path, folder); })) {
        return Protection::system;
    }
    return Protection::none;
}

// Each call reads the package lists again, so the result is worth keeping. Without a home folder
// the Flatpak check has nothing to match.
std::shared_ptr<const SystemLocations> system_locations() {
    LinuxSystemLayout layout;
    layout.home = home_dir().value_or(std::string());
    return std::make_shared<LinuxSystemLocations>(layout);
}

Expected<std::string> real_path_of(const Folder& folder) {
    // The descriptor's entry in /proc names what was opened, not a new
    // lookup of the path it was opened by.
    const std::string link = "/proc/self/fd/" + std::to_string(folder.fd());
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
        if (length < 0) return os_error(errno, link);
        // readlink cuts a long target without an error, so a result that fills the buffer may be
        // incomplete: 255 characters are accepted, 256 are read again with 512.
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    // A folder removed since it was opened has no location any more.
    if (target.empty() || target.front() != '/' || target.ends_with(" (deleted)")) return os_error(ENOENT, target);
    return target;
}

}  // namespace tws::os
