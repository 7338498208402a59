/*
 * The POSIX side of the test support: thin wrappers over system calls, plus two ways of running
 * something in a child process. run_program executes a program and collects its output through
 * temporary files. run_unprivileged forks, gives up root's rights, runs a function and sends its
 * JSON result back through a pipe; run_with_file_unreadable prepares a file's and its folders'
 * rights and then relies on it.
 */
#include "support/platform.hpp"
#include "support/temp_tree.hpp"

#include "base/descriptor.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "core/path_text.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tws::test {

namespace fs = std::filesystem;

namespace platform {

// These constants get external linkage from the header's extern declarations; a const at namespace
// scope would otherwise be visible in this source only.
const char separator = '/';
const char* const name_ending_in_a_dot = "ends.";

std::string native(std::string_view relative) { return std::string(relative); }

fs::path fs_path(const std::string& utf8_path) { return fs::path(utf8_path); }

std::string make_temp_folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/twinsweep-test-XXXXXX";
    // mkdtemp replaces the X's in place, hence the modifiable string, and creates the folder with
    // rights for its owner only.
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

void restore_permissions(const std::string& root) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // A folder is opened up before the increment descends into it, so a closed one can still
        // be walked. Links are left out because chmod would follow them and change a folder
        // outside the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            ::chmod(it->path().c_str(), 0755);
        }
        if (ec) break;
    }
    ::chmod(root.c_str(), 0755);
}

bool make_symlink(const std::string& target, const std::string& link) {
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool make_hardlink(const std::string& existing, const std::string& link) {
    return ::link(existing.c_str(), link.c_str()) == 0;
}

bool entry_exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string system_root() { return "/"; }

bool set_times(const std::string& path, std::int64_t seconds, std::uint32_t nanoseconds) {
    const timespec time{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};
    const timespec times[2] = {time, time};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string file_identity(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

const int missing_file_error = ENOENT;
// What open answers for a symbolic link under O_NOFOLLOW.
const int link_refused_error = ELOOP;

std::string without_drive(const std::string& path) { return path; }

void make_private(const std::string& folder) { ::chmod(folder.c_str(), 0700); }
unsigned permission_bits(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    // Drops the file type bits: a folder's 040700 becomes 0700.
    return st.st_mode & 07777;
}

void make_read_only(const std::string& path) { ::chmod(path.c_str(), 0444); }
const bool read_only_files_delete = true;

const char* const volume_trash_folder = ".Trash-1000";

TrashEntryPlaces trash_entry_places(const std::string& folder) {
    return {folder + "/files/x.txt", folder + "/info/x.txt.trashinfo"};
}

std::string access_denied_text() { return os_error_text(EACCES); }
std::string file_action_on_folder_text() { return os_error_text(EISDIR); }

namespace {

// Reads a temporary file from its start and closes it, which also deletes it. The rewind is needed
// because the child wrote through the same open file and left the position at the end.
std::string read_back(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
    std::fclose(file);
    return text;
}

}  // namespace

void set_environment(const std::string& name, const char* value) {
    if (value != nullptr) {
        ::setenv(name.c_str(), value, 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

const bool trash_follows_data_home = true;

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args) {
    // Files rather than pipes: the program may fill both streams before it ends.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr) throw std::runtime_error("no temporary file for the program's output");
    std::vector<char*> argv;
    std::string program_copy = program;
    argv.push_back(program_copy.data());
    // execv wants modifiable, null-terminated strings. The copies are complete before their
    // pointers are taken and are not changed afterwards, so the pointers stay valid.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // The child leaves by _exit, which does not flush the stdio buffers it inherited;
        // otherwise the parent's pending output could appear twice. 127 is also the status when
        // execv fails.
        if (::dup2(::fileno(out), STDOUT_FILENO) < 0 || ::dup2(::fileno(err), STDERR_FILENO) < 0) ::_exit(127);
        ::execv(program_copy.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ProgramRun run;
    // A program ended by a signal keeps the status -1.
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    // Read only after the wait, when the program has written all its output.
    run.out = read_back(out);
    run.err = read_back(err);
    return run;
}

}  // namespace platform

namespace {

Json child_failed(const std::string& reason) { return Json{{"child failed", reason}}; }

}  // namespace

// The body runs in a forked copy of the process: what it changes in memory, failed test assertions
// included, is lost, and only the returned JSON comes back. Failures on the way come back as
// {"child failed": reason}.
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
        // Only root has rights to give up; for another user the body runs with that user's own.
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
                seen = child_failed("could not drop to the user nobody");
            }
        }
        // Still null means that nothing has failed so far, so the body may run.
        if (seen.is_null()) {
            try {
                seen = body();
            } catch (const std::exception& failure) {
                // Turned into an answer, because an exception leaving here would carry on into the
                // caller's code inside the child.
                seen = child_failed(std::string("exception: ") + failure.what());
            }
        }
        static_cast<void>(tws::write_all(channel[1], tws::to_json_text(seen)));
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[4096];
    // Reads until the end of the pipe, which comes only because the parent has closed its own
    // writing end. Reading comes before waitpid: an answer larger than the pipe's buffer would
    // otherwise block the child while the parent waits for it.
    for (ssize_t got = 0; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) < 0) return child_failed("lost the child");
    if (WIFSIGNALED(status)) return child_failed("killed by signal " + std::to_string(WTERMSIG(status)));
    // Parsed without exceptions: text that is not JSON, or is empty, gives a discarded value.
    Json seen = Json::parse(text, nullptr, false);
    if (seen.is_discarded()) return child_failed("no answer, output: " + text);
    return seen;
}

// Lets other users list and enter the folders from path up to the root of the test tree. For
// /tmp/twinsweep-test-AbCdEf/d/f it changes d and the tree's root, 0700 becoming 0705, and stops
// at /tmp, whose path lacks the marker.
void open_to_others(const std::string& path) {
    fs::path current = path;
    // Only folders of a test tree are touched, never the system's.
    while (current.string().find("twinsweep-test-") != std::string::npos) {
        struct stat st {};
        // A path that names a file is passed over, and the walk goes on with its parent.
        if (::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            ::chmod(current.c_str(), (st.st_mode & 07777) | S_IXOTH | S_IROTH);
        }
        current = current.parent_path();
    }
}

std::string missing_file_text() { return "No such file or directory (os error 2)"; }

Json run_with_file_unreadable(const std::string& path, const std::function<Json()>& body) {
    ::chmod(path.c_str(), 0600);
    // The folders have to be passable for the user nobody, so that it is the file itself that
    // refuses to be read and not a folder on the way.
    open_to_others(std::string(parent_path(path)));
    return run_unprivileged(body);
}

std::string unreadable_file_text() { return os_error_text(EACCES); }

}  // namespace tws::test
