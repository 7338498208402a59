#include "shell/file_scope.hpp"

#include "base/descriptor.hpp"
#include "base/private_name.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <utility>

namespace shell {

namespace {

using tws::Descriptor;

// Links followed in one walk before it gives up, as the kernel does.
constexpr int max_links = 40;

// Components of a path as written: empty ones and "." dropped, ".." kept
// (what it means depends on where the walk is).
std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string>& components) {
    std::string path;
    for (const std::string& component : components) {
        path.append("/").append(component);
    }
    return path.empty() ? "/" : path;
}

// The components after `root`'s, when the path lies below it as written.
std::optional<std::vector<std::string>> below(const std::vector<std::string>& root,
                                              const std::vector<std::string>& path) {
    if (path.size() < root.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < root.size(); ++i) {
        if (path[i] != root[i]) {
            return std::nullopt;
        }
    }
    return std::vector<std::string>(path.begin() + static_cast<std::ptrdiff_t>(root.size()), path.end());
}

struct Failure {
    bool refused = false;  // outside this root
    int error = 0;         // else the system's error
};

enum class Purpose { make_directory, make_directories, write_file };

// One walk below one root. The descriptors of every folder on the way are
// kept, so ".." is taken from this list, never from the file system.
class Walk {
public:
    Walk(const FileScope::Root& root, Purpose purpose) : m_root(root), m_purpose(purpose) {}

    // Ends on the folder that holds the last component: for a write, its
    // descriptor and the file's name are then `folder()` and `name()`; a
    // directory to make is made (or found) by the walk itself.
    std::optional<Failure> run(std::vector<std::string> rest) {
        const int root_fd = ::open(joined(m_root.components).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root_fd < 0) {
            return Failure{false, errno};
        }
        m_folders.emplace_back(root_fd);
        m_pending.assign(rest.begin(), rest.end());
        if (m_pending.empty()) {
            // The root itself: it exists.
            if (m_purpose == Purpose::make_directories) {
                return std::nullopt;
            }
            return Failure{false, m_purpose == Purpose::write_file ? EISDIR : EEXIST};
        }
        while (!m_pending.empty()) {
            std::string name = std::move(m_pending.front());
            m_pending.pop_front();
            const bool last = m_pending.empty();
            if (name == "..") {
                if (m_folders.size() == 1) {
                    return Failure{true, 0};
                }
                m_folders.pop_back();
                if (last && m_purpose != Purpose::make_directories) {
                    return Failure{false, m_purpose == Purpose::write_file ? EISDIR : EEXIST};
                }
                continue;
            }
            if (m_folders.size() == 1 && m_root.hides_dot_entries && name.starts_with('.')) {
                return Failure{true, 0};
            }
            if (last && m_purpose == Purpose::write_file) {
                m_name = std::move(name);
                return std::nullopt;
            }
            if (auto failure = step(name, last)) {
                return failure;
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] int folder() const { return m_folders.back().get(); }
    [[nodiscard]] const std::string& name() const { return m_name; }

private:
    // Enters `name` in the current folder: a folder is pushed, a link is
    // spliced into the components still to walk, a missing folder is made
    // where the purpose allows it.
    std::optional<Failure> step(const std::string& name, bool last) {
        // A folder made here may be swapped before it is opened: look again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            Descriptor entry(::openat(folder(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!entry.valid()) {
                if (errno == ENOENT && leaves_again()) {
                    // Where ".." after a missing folder leads cannot be
                    // checked on the disk: refused, and nothing is made.
                    return Failure{true, 0};
                }
                if (errno != ENOENT || !may_create(last)) {
                    return Failure{false, errno};
                }
                if (::mkdirat(folder(), name.c_str(), 0777) == 0) {
                    m_created_last = last;
                } else if (errno != EEXIST) {
                    return Failure{false, errno};
                }
                continue;
            }
            if (last && m_purpose == Purpose::make_directory && !m_created_last) {
                return Failure{false, EEXIST};  // whatever it is, a link included
            }
            struct stat info {};
            if (::fstat(entry.get(), &info) != 0) {
                return Failure{false, errno};
            }
            if (S_ISDIR(info.st_mode)) {
                m_folders.push_back(std::move(entry));
                return std::nullopt;
            }
            if (S_ISLNK(info.st_mode)) {
                return follow(entry);
            }
            return Failure{false, ENOTDIR};
        }
        return Failure{false, EAGAIN};
    }

    [[nodiscard]] bool may_create(bool last) const {
        return m_purpose == Purpose::make_directories || (m_purpose == Purpose::make_directory && last);
    }

    [[nodiscard]] bool leaves_again() const {
        return std::find(m_pending.begin(), m_pending.end(), "..") != m_pending.end();
    }

    std::optional<Failure> follow(const Descriptor& link) {
        if (++m_links > max_links) {
            return Failure{false, ELOOP};
        }
        std::array<char, 4096> target{};
        const ssize_t size = ::readlinkat(link.get(), "", target.data(), target.size());
        if (size < 0) {
            return Failure{false, errno};
        }
        if (static_cast<std::size_t>(size) == target.size()) {
            return Failure{false, ENAMETOOLONG};
        }
        const std::string_view text(target.data(), static_cast<std::size_t>(size));
        std::vector<std::string> components = split_components(text);
        if (text.starts_with('/')) {
            auto rest = below(m_root.components, components);
            if (!rest) {
                return Failure{true, 0};
            }
            m_folders.resize(1);  // back to the root
            components = std::move(*rest);
        }
        m_pending.insert(m_pending.begin(), components.begin(), components.end());
        return std::nullopt;
    }

    const FileScope::Root& m_root;
    Purpose m_purpose;
    std::vector<Descriptor> m_folders;
    std::deque<std::string> m_pending;
    std::string m_name;
    int m_links = 0;
    bool m_created_last = false;
};

// Written under a temporary name in the same folder, then renamed over the
// target: the target is either the old file or the whole new one.
int replace_file(int folder, const std::string& name, std::string_view bytes) {
    std::string temporary;
    Descriptor file;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        // Short enough for any name: the target's own name may be at the limit.
        // Built in reserved room: GCC 12 warns falsely (-Wrestrict) on short
        // strings put together with + or append.
        std::string prefix;
        prefix.reserve(name.size() + 2);
        prefix += '.';
        prefix += std::string_view(name).substr(0, 200);
        prefix += '.';
        temporary = tws::private_name(prefix, 8);
        file =
            Descriptor(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.valid() && errno != EEXIST) {
            return errno;
        }
    }
    if (!file.valid()) {
        return EEXIST;
    }
    // Flushed before it replaces an existing file, so a crash leaves the old
    // one or the new one; a new file needs no such wait.
    struct stat existing {};
    const bool replaces = ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    int error = 0;
    if (!tws::write_all(file.get(), bytes) || (replaces && ::fsync(file.get()) != 0)) {
        error = errno;
    }
    file = Descriptor();
    if (error == 0 && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
    }
    return error;
}

int append_to(int folder, const std::string& name, std::string_view bytes) {
    // Not blocking: a FIFO put in the file's place must not hold up the caller.
    const Descriptor file(::openat(folder, name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        return errno;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return errno;
    }
    if (!S_ISREG(info.st_mode)) {
        return EINVAL;
    }
    return tws::write_all(file.get(), bytes) ? 0 : errno;
}

FileScope::Root root_of(std::string_view folder) {
    FileScope::Root root;
    root.components = split_components(folder);
    return root;
}

bool usable_root_text(std::string_view path) {
    return !path.empty() && path.front() == '/' && !has_nul_byte(path) && path.find("/../") == std::string_view::npos &&
           !path.ends_with("/..");
}

}  // namespace

std::string scope_error_text(std::string_view path) { return "path not allowed: " + std::string(path); }

void FileScope::set_home(std::string_view folder) {
    if (!usable_root_text(folder)) {
        m_home.reset();
        return;
    }
    m_home = root_of(folder);
    m_home->hides_dot_entries = true;
}

void FileScope::allow_tree(std::string_view folder) {
    if (usable_root_text(folder)) {
        m_trees.push_back(root_of(folder));
    }
}

void FileScope::allow_file(std::string_view file) {
    if (!usable_root_text(file)) {
        return;
    }
    Root root = root_of(file);
    if (root.components.empty()) {
        return;
    }
    root.only_name = std::move(root.components.back());
    root.components.pop_back();
    m_files.push_back(std::move(root));
}

std::vector<const FileScope::Root*> FileScope::roots_in_order() const {
    // The narrowest grants first: a chosen file or folder may lie where the
    // home folder's rule refuses (a hidden folder in home).
    std::vector<const Root*> roots;
    for (const Root& root : m_files) {
        roots.push_back(&root);
    }
    for (const Root& root : m_trees) {
        roots.push_back(&root);
    }
    if (m_home) {
        roots.push_back(&*m_home);
    }
    return roots;
}

namespace {

// Tries each root the path lies below; the first that takes it does the work.
template <typename Act>
Status in_scope(const std::vector<const FileScope::Root*>& roots, std::string_view path, Purpose purpose, Act&& act) {
    if (has_nul_byte(path)) {
        return Error{std::string(nul_in_path_text), ErrorCondition::invalid_arguments};
    }
    if (path.empty() || path.front() != '/') {
        return Error{scope_error_text(path), ErrorCondition::not_allowed};
    }
    const std::vector<std::string> components = split_components(path);
    for (const FileScope::Root* root : roots) {
        auto rest = below(root->components, components);
        if (!rest || (root->only_name && (rest->size() != 1 || rest->front() != *root->only_name))) {
            continue;
        }
        Walk walk(*root, purpose);
        std::optional<Failure> failure = walk.run(std::move(*rest));
        if (!failure) {
            failure = act(walk);
        }
        if (!failure) {
            return Ok{};
        }
        if (!failure->refused) {
            return tws::os_error(failure->error, std::string(path));
        }
    }
    return Error{scope_error_text(path), ErrorCondition::not_allowed};
}

using WriteAt = int (*)(int folder, const std::string& name, std::string_view bytes);

Status write_in_scope(const std::vector<const FileScope::Root*>& roots, std::string_view path, std::string_view bytes,
                      WriteAt write) {
    return in_scope(roots, path, Purpose::write_file, [&](const Walk& walk) -> std::optional<Failure> {
        if (const int error = write(walk.folder(), walk.name(), bytes); error != 0) {
            return Failure{false, error};
        }
        return std::nullopt;
    });
}

}  // namespace

Status FileScope::make_directory(std::string_view path, bool recursive) const {
    return in_scope(roots_in_order(), path, recursive ? Purpose::make_directories : Purpose::make_directory,
                    [](const Walk&) { return std::optional<Failure>(); });
}

Status FileScope::write_file(std::string_view path, std::string_view bytes) const {
    return write_in_scope(roots_in_order(), path, bytes, replace_file);
}

Status FileScope::append_file(std::string_view path, std::string_view bytes) const {
    return write_in_scope(roots_in_order(), path, bytes, append_to);
}

}  // namespace shell
