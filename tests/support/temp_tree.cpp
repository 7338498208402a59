#include "support/temp_tree.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tws::test {

namespace fs = std::filesystem;

namespace {
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("TempTree: " + what); }

// "3000*x" -> 3000 'x'; anything else stays as it is.
std::string expand_content(std::string_view content) {
    const auto star = content.find('*');
    if (star != std::string_view::npos && star > 0 && star + 2 == content.size()) {
        const std::string count(content.substr(0, star));
        if (count.find_first_not_of("0123456789") == std::string::npos) {
            return std::string(std::stoull(count), content[star + 1]);
        }
    }
    return std::string(content);
}
}  // namespace

TempTree::TempTree(std::string_view description) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/twinsweep-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) fail("mkdtemp failed");
    m_root = pattern;
    add(description);
}

TempTree::~TempTree() {
    // Give back write and search rights that a test may have taken away.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(m_root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            ::chmod(it->path().c_str(), 0755);
        }
        if (ec) break;
    }
    ::chmod(m_root.c_str(), 0755);
    fs::remove_all(m_root, ec);
}

std::string TempTree::path(std::string_view relative) const {
    if (relative.empty()) return m_root;
    return m_root + "/" + std::string(relative);
}

void TempTree::add(std::string_view description) {
    std::istringstream lines{std::string(description)};
    for (std::string raw; std::getline(lines, raw);) {
        const std::string_view line = trim(raw);
        if (line.empty()) continue;
        if (auto at = line.find(" -> "); at != std::string_view::npos) {
            symlink(trim(line.substr(0, at)), trim(line.substr(at + 4)));
        } else if (auto hard = line.find(" => "); hard != std::string_view::npos) {
            hardlink(trim(line.substr(0, hard)), trim(line.substr(hard + 4)));
        } else if (auto eq = line.find(" ="); eq != std::string_view::npos) {
            const std::string_view rest = line.substr(eq + 2);
            write(trim(line.substr(0, eq)),
                  expand_content(rest.empty() ? rest : rest.substr(rest.front() == ' ' ? 1 : 0)));
        } else if (line.back() == '/') {
            make_dir(line);
        } else {
            fail("cannot read line: " + std::string(line));
        }
    }
}

void TempTree::make_parents(std::string_view relative) {
    const fs::path parent = fs::path(path(relative)).parent_path();
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) fail("cannot create " + parent.string());
}

void TempTree::write(std::string_view relative, std::string_view content) {
    make_parents(relative);
    std::ofstream out(path(relative), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) fail("cannot write " + std::string(relative));
}

void TempTree::make_dir(std::string_view relative) {
    std::error_code ec;
    fs::create_directories(path(relative), ec);
    if (ec) fail("cannot create " + std::string(relative));
}

void TempTree::symlink(std::string_view relative, std::string_view target) {
    make_parents(relative);
    if (::symlink(std::string(target).c_str(), path(relative).c_str()) != 0)
        fail("cannot link " + std::string(relative));
}

void TempTree::hardlink(std::string_view relative, std::string_view existing_relative) {
    make_parents(relative);
    if (::link(path(existing_relative).c_str(), path(relative).c_str()) != 0) {
        fail("cannot hard-link " + std::string(relative));
    }
}

std::string TempTree::read(std::string_view relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempTree::exists(std::string_view relative) const {
    struct stat st {};
    return ::lstat(path(relative).c_str(), &st) == 0;
}

namespace {

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

Json child_failed(const std::string& reason) { return Json{{"child failed", reason}}; }

}  // namespace

Json run_unprivileged(const std::function<Json()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) return child_failed("no pipe");
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return child_failed("no fork");
    }
    if (child == 0) {
        ::close(channel[0]);
        Json seen;
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
                seen = child_failed("could not drop to the user nobody");
            }
        }
        if (seen.is_null()) {
            try {
                seen = body();
            } catch (const std::exception& failure) {
                seen = child_failed(std::string("exception: ") + failure.what());
            }
        }
        write_all(channel[1], seen.dump(-1, ' ', false, Json::error_handler_t::replace));
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) < 0) return child_failed("lost the child");
    if (WIFSIGNALED(status)) return child_failed("killed by signal " + std::to_string(WTERMSIG(status)));
    Json seen = Json::parse(text, nullptr, false);
    if (seen.is_discarded()) return child_failed("no answer, output: " + text);
    return seen;
}

void open_to_others(const std::string& path) {
    fs::path current = path;
    // Only folders of a test tree are touched, never the system's.
    while (current.string().find("twinsweep-test-") != std::string::npos) {
        struct stat st {};
        if (::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            ::chmod(current.c_str(), (st.st_mode & 07777) | S_IXOTH | S_IROTH);
        }
        current = current.parent_path();
    }
}

}  // namespace tws::test
