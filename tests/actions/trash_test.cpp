// Moving to the trash: into the private XDG_DATA_HOME set up by the test main.

#include "actions/actions.hpp"
#include "support/file_items.hpp"
#include "support/scoped_env.hpp"
#include "support/shm_tree.hpp"
#include "support/temp_tree.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace tws {
namespace {

using test::file_items;
using test::TempTree;

std::string trash_folder() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash"; }

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Trash, MovesFilesToTheTrashWithRestoreInformationButNeverAFolder) {
    TempTree tree("twinsweep-trash-file.txt = keep me\ntwinsweep-trash-folder/inner = 1\n");
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    const std::vector<std::string> files = {tree.path("twinsweep-trash-file.txt"), tree.path("twinsweep-trash-folder")};

    const ActionResult result = delete_files(file_items(files), sink, cancel);

    EXPECT_EQ(result.successful, std::vector<std::string>{files[0]});
    // A folder is no duplicate: a bare path to one is refused, whole.
    EXPECT_EQ(result.failed, (std::vector<std::pair<std::string, std::string>>{{files[1], "not a regular file"}}));
    EXPECT_FALSE(tree.exists("twinsweep-trash-file.txt"));
    EXPECT_EQ(tree.read("twinsweep-trash-folder/inner"), "1");
    EXPECT_EQ(read_text(trash_folder() + "/files/twinsweep-trash-file.txt"), "keep me");
    const std::string info = read_text(trash_folder() + "/info/twinsweep-trash-file.txt.trashinfo");
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos);
    EXPECT_NE(info.find("Path=" + tree.path("twinsweep-trash-file.txt")), std::string::npos) << info;
    EXPECT_NE(info.find("DeletionDate="), std::string::npos);
}

std::string percent_decoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// The Path of a restore record, decoded; nullopt when it has none.
std::optional<std::string> recorded_path(const std::string& record) {
    std::smatch found;
    if (!std::regex_search(record, found, std::regex("\nPath=([^\n]*)\n"))) return std::nullopt;
    return percent_decoded(found[1].str());
}

// What a file manager does to restore an item: the record's Path, decoded,
// relative to the top of the volume for a volume trash.
void restore(const std::string& trash, const std::string& name, const std::string& top = {}) {
    const std::string record = read_text(trash + "/info/" + name + ".trashinfo");
    const std::optional<std::string> path = recorded_path(record);
    ASSERT_TRUE(path) << record;
    const std::string original = top + *path;
    ASSERT_EQ(::rename((trash + "/files/" + name).c_str(), original.c_str()), 0) << original;
    ASSERT_EQ(::unlink((trash + "/info/" + name + ".trashinfo").c_str()), 0);
}

TEST(Trash, TheRestoreRecordLetsAFileManagerPutTheFileBack) {
    TempTree tree("one/a b%ü.txt = first\ntwo/a b%ü.txt = second\n");
    ASSERT_TRUE(std::regex_match(tree.root(), std::regex("[/A-Za-z0-9._-]+")));
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    const std::vector<std::string> files = {tree.path("one/a b%ü.txt"), tree.path("two/a b%ü.txt")};

    const ActionResult result = delete_files(file_items(files), sink, cancel);

    ASSERT_EQ(result.successful, files);
    const std::string record = read_text(trash_folder() + "/info/a b%ü.txt.trashinfo");
    EXPECT_TRUE(std::regex_match(record, std::regex("\\[Trash Info\\]\nPath=" + tree.root() +
                                                    "/one/a%20b%25%C3%BC\\.txt\nDeletionDate="
                                                    "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\n"
                                                    "X-Twinsweep-Pid=" +
                                                    std::to_string(::getpid()) + "\n")))
        << record;
    // The second of the same name takes the next free name, with its own record.
    EXPECT_EQ(read_text(trash_folder() + "/files/a b%ü.2.txt"), "second");
    EXPECT_NE(read_text(trash_folder() + "/info/a b%ü.2.txt.trashinfo").find("/two/a%20b%25%C3%BC.txt\n"),
              std::string::npos);

    restore(trash_folder(), "a b%ü.txt");
    restore(trash_folder(), "a b%ü.2.txt");
    EXPECT_EQ(tree.read("one/a b%ü.txt"), "first");
    EXPECT_EQ(tree.read("two/a b%ü.txt"), "second");
}

// The names in a folder; none when it does not exist.
std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    std::error_code missing;
    for (const auto& item : std::filesystem::directory_iterator(folder, missing)) {
        names.insert(item.path().filename().string());
    }
    return names;
}

// The records of a trash folder: each entry's name with the path its record
// gives.
std::map<std::string, std::string> records_in(const std::string& trash) {
    constexpr std::string_view suffix = ".trashinfo";
    std::map<std::string, std::string> records;
    for (const std::string& name : names_in(trash + "/info")) {
        if (!name.ends_with(suffix)) continue;
        if (const auto path = recorded_path(read_text(trash + "/info/" + name))) {
            records[name.substr(0, name.size() - suffix.size())] = *path;
        }
    }
    return records;
}

// The paths named by records whose entry is missing from files/.
std::set<std::string> records_without_file(const std::string& trash) {
    std::set<std::string> paths;
    for (const auto& [entry, path] : records_in(trash)) {
        if (!std::filesystem::exists(std::filesystem::symlink_status(trash + "/files/" + entry))) paths.insert(path);
    }
    return paths;
}

TEST(Trash, ANameTooLongForItsRecordIsShortenedAndTheRecordKeepsThePath) {
    // A name may have 255 bytes, and so may the record's: the entry keeps
    // ".trashinfo" worth of room, whole characters and its extension, and so
    // does the numbered name of the second file.
    struct Case {
        std::string name;
        std::string entry;
        std::string second_entry;
    };
    std::string euros;
    for (int i = 0; i < 84; ++i) euros += "€";
    const std::vector<Case> cases = {
        {std::string(246, 'n') + ".txt", std::string(241, 'n') + ".txt", std::string(239, 'n') + ".2.txt"},
        {euros + ".md", euros.substr(0, 240) + ".md", euros.substr(0, 240) + ".2.md"},
    };
    for (const auto& [name, entry, second_entry] : cases) {
        SCOPED_TRACE(name.size());
        TempTree tree("one/" + name + " = first\ntwo/" + name + " = second\n");
        NullEventSink sink;
        std::atomic<bool> cancel{false};
        const std::vector<std::string> files = {tree.path("one/" + name), tree.path("two/" + name)};

        const ActionResult result = delete_files(file_items(files), sink, cancel);

        EXPECT_EQ(result.successful, files);
        EXPECT_EQ(result.failed, (std::vector<std::pair<std::string, std::string>>{}));
        const auto records = records_in(trash_folder());
        EXPECT_EQ(records.count(entry), 1U);
        EXPECT_EQ(records.count(second_entry), 1U);
        if (records.count(entry) == 0 || records.count(second_entry) == 0) continue;
        EXPECT_EQ(records.at(entry), files[0]);
        EXPECT_EQ(records.at(second_entry), files[1]);
        restore(trash_folder(), entry);
        restore(trash_folder(), second_entry);
        EXPECT_EQ(tree.read("one/" + name), "first");
        EXPECT_EQ(tree.read("two/" + name), "second");
    }
}

// A child process that moves files to the trash under ptrace: the test stops
// it at the start of any system call, then kills it there or lets it go on.
// So a run is killed at exactly the point the test wants, with no hook in the
// code under test.
class TracedTrasher {
public:
    explicit TracedTrasher(const std::vector<std::string>& files) : m_pid(::fork()) {
        if (m_pid == 0) {
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::raise(SIGSTOP);
            NullEventSink sink;
            std::atomic<bool> cancel{false};
            const ActionResult result = delete_files(file_items(files), sink, cancel);
            ::_exit(result.failed.empty() ? 0 : 1);
        }
        int status = 0;
        m_running = m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid && WIFSTOPPED(status) &&
                    ::ptrace(PTRACE_SETOPTIONS, m_pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) == 0;
    }
    ~TracedTrasher() { kill(); }
    TracedTrasher(const TracedTrasher&) = delete;
    TracedTrasher& operator=(const TracedTrasher&) = delete;

    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] pid_t pid() const { return m_pid; }

    // Lets the child run to the start of its next system call: that call's
    // number, or -1 once the child has ended.
    long next_call() {
        int signal = 0;
        while (m_running) {
            int status = 0;
            if (::ptrace(PTRACE_SYSCALL, m_pid, nullptr, signal) != 0 || ::waitpid(m_pid, &status, 0) != m_pid) {
                kill();
                break;
            }
            signal = 0;
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                m_running = false;
                m_status = status;
            } else if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
                __ptrace_syscall_info info{};
                ::ptrace(PTRACE_GET_SYSCALL_INFO, m_pid, sizeof info, &info);
                if (info.op == PTRACE_SYSCALL_INFO_ENTRY) return static_cast<long>(info.entry.nr);
            } else {
                signal = WSTOPSIG(status);
            }
        }
        return -1;
    }

    void kill() {
        if (!m_running) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &m_status, 0);
        m_running = false;
    }

    // Lets the child run to its end: its exit code, -1 when it did not exit.
    int finish() {
        while (next_call() >= 0) {
        }
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }

private:
    pid_t m_pid;
    bool m_running = false;
    int m_status = 0;
};

TEST(Trash, RecordsThatAKilledRunLeftWithoutTheirFileAreRemovedButNoOneElses) {
    TempTree tree("data/Trash/files/\nmine.txt = mine\n");
    // A trash of its own: the first trashing into it is the one that tidies.
    const test::ScopedEnv data_home("XDG_DATA_HOME", tree.path("data"));
    const std::string trash = tree.path("data/Trash");
    tree.write("data/Trash/info/foreign.trashinfo",
               "[Trash Info]\nPath=/elsewhere/foreign.txt\nDeletionDate=2024-05-01T10:00:00\n");
    std::vector<std::string> every_file = {tree.path("mine.txt")};
    const auto files_of = [&](const std::string& folder) {
        std::vector<std::string> files;
        for (int i = 0; i < 4; ++i) {
            const std::string name = folder + "/f" + std::to_string(i) + ".txt";
            tree.write(name, name);
            files.push_back(tree.path(name));
        }
        every_file.insert(every_file.end(), files.begin(), files.end());
        return files;
    };
    // Runs a child to where one of its records is in the trash but its file
    // is not yet: that record's path, or nullopt when it ended first.
    const auto run_into_the_gap = [&](TracedTrasher& child, const std::string& folder) -> std::optional<std::string> {
        while (child.next_call() >= 0) {
            for (const std::string& path : records_without_file(trash)) {
                if (path.starts_with(tree.path(folder) + "/")) return path;
            }
        }
        return std::nullopt;
    };

    // A run at work, stopped between a record and its file.
    TracedTrasher live(files_of("live"));
    ASSERT_TRUE(live.running());
    const std::optional<std::string> live_record = run_into_the_gap(live, "live");
    ASSERT_TRUE(live_record);
    // Runs killed in the middle: at the k-th flush or rename, then in that gap.
    pid_t dead_writer = 0;
    for (int round = 1; round <= 13; ++round) {
        const std::string folder = "dead" + std::to_string(round);
        TracedTrasher child(files_of(folder));
        ASSERT_TRUE(child.running());
        dead_writer = child.pid();
        if (round <= 12) {
            for (int calls = 0; calls < round;) {
                const long call = child.next_call();
                if (call < 0) break;
                if (call == SYS_fsync || call == SYS_renameat2) ++calls;
            }
        } else {
            ASSERT_TRUE(run_into_the_gap(child, folder)) << "the last run never reached the gap";
        }
        child.kill();
    }
    // A record of ours whose writer id names no process here (as one in
    // another PID namespace would) but which its writer still holds locked.
    tree.write("data/Trash/info/locked.txt.trashinfo",
               "[Trash Info]\nPath=/elsewhere/locked.txt\nDeletionDate=2024-05-01T10:00:00\nX-Twinsweep-Pid=" +
                   std::to_string(dead_writer) + "\n");
    const int locked = ::open((trash + "/info/locked.txt.trashinfo").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);

    NullEventSink sink;
    std::atomic<bool> cancel{false};
    EXPECT_EQ(delete_files(file_items({tree.path("mine.txt")}), sink, cancel).successful.size(), 1U);
    ::close(locked);

    // Only the records of the runs at work and the one of another program
    // lack their file; no draft of a record is left.
    EXPECT_EQ(records_without_file(trash),
              (std::set<std::string>{"/elsewhere/foreign.txt", "/elsewhere/locked.txt", *live_record}));
    for (const std::string& name : names_in(trash + "/info")) EXPECT_TRUE(name.ends_with(".trashinfo")) << name;
    EXPECT_EQ(live.finish(), 0);
    EXPECT_EQ(records_without_file(trash), (std::set<std::string>{"/elsewhere/foreign.txt", "/elsewhere/locked.txt"}));
    // Every file is either where it was or in the trash with its record.
    std::map<std::string, std::string> entry_of;
    for (const auto& [entry, path] : records_in(trash)) entry_of[path] = entry;
    for (const std::string& file : every_file) {
        SCOPED_TRACE(file);
        const std::string content = file.substr(tree.root().size() + 1);
        const bool in_place = std::filesystem::exists(file);
        EXPECT_NE(in_place, entry_of.contains(file));
        EXPECT_EQ(read_text(in_place ? file : trash + "/files/" + entry_of[file]),
                  content == "mine.txt" ? "mine" : content);
    }
}

// Unmounts when the test ends, however it ends.
class BindMount {
public:
    explicit BindMount(std::string target) : m_target(std::move(target)) {}
    ~BindMount() { ::umount2(m_target.c_str(), MNT_DETACH); }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

private:
    std::string m_target;
};

TEST(Trash, AFileReachedThroughABindMountGoesToTheTrashOfThatMount) {
    // The same file system as the home trash, but another mount of it: no
    // rename leads from there into the home trash.
    TempTree tree("real/keep me.txt = bound\nview/\n");
    const std::string view = tree.path("view");
    if (::mount(tree.path("real").c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        const std::string reason = std::strerror(errno);
        if (::geteuid() != 0 && std::getenv("CI") == nullptr) {
            GTEST_SKIP() << "a bind mount needs root (" << reason << "); run as root to test it";
        }
        FAIL() << "cannot bind-mount " << tree.path("real") << " on " << view << ": " << reason;
    }
    const BindMount mounted{view};
    const std::set<std::string> home_files = names_in(trash_folder() + "/files");
    const std::set<std::string> home_records = names_in(trash_folder() + "/info");
    NullEventSink sink;
    std::atomic<bool> cancel{false};

    const ActionResult result = delete_files(file_items({view + "/keep me.txt"}), sink, cancel);

    ASSERT_EQ(result.failed, (std::vector<std::pair<std::string, std::string>>{}));
    const std::string used = view + "/.Trash-" + std::to_string(::geteuid());
    EXPECT_EQ(read_text(used + "/files/keep me.txt"), "bound");
    EXPECT_EQ(records_in(used), (std::map<std::string, std::string>{{"keep me.txt", "keep me.txt"}}));
    EXPECT_EQ(names_in(trash_folder() + "/files"), home_files);
    EXPECT_EQ(names_in(trash_folder() + "/info"), home_records);
    restore(used, "keep me.txt", view + "/");
    EXPECT_EQ(tree.read("view/keep me.txt"), "bound");
}

TEST(Trash, AFileOnAnotherFileSystemGoesToThatVolumesTrash) {
    const std::string top = "/dev/shm";
    const std::string uid = std::to_string(::geteuid());
    struct stat existing {};
    if (::lstat((top + "/.Trash").c_str(), &existing) == 0 ||
        ::lstat((top + "/.Trash-" + uid).c_str(), &existing) == 0) {
        GTEST_SKIP() << "a trash folder already exists on /dev/shm";
    }
    struct Case {
        std::string shared_trash;  // how $top/.Trash is made ("" for not at all)
        std::string used;          // the trash folder expected to take the file
    };
    const std::vector<Case> cases = {
        {"", top + "/.Trash-" + uid},
        {"sticky folder", top + "/.Trash/" + uid},
        {"folder without the sticky bit", top + "/.Trash-" + uid},
        {"link to a sticky folder", top + "/.Trash-" + uid},
    };
    for (const auto& [shared_trash, used] : cases) {
        SCOPED_TRACE(shared_trash);
        const auto tree = test::shm_tree("keep me.txt = volume\nsticky/\n");
        if (shared_trash == "sticky folder") {
            ASSERT_EQ(::mkdir((top + "/.Trash").c_str(), 01777), 0);
            ASSERT_EQ(::chmod((top + "/.Trash").c_str(), 01777), 0);
        } else if (shared_trash == "folder without the sticky bit") {
            ASSERT_EQ(::mkdir((top + "/.Trash").c_str(), 0777), 0);
        } else if (shared_trash == "link to a sticky folder") {
            ASSERT_EQ(::chmod(tree->path("sticky").c_str(), 01777), 0);
            ASSERT_EQ(::symlink(tree->path("sticky").c_str(), (top + "/.Trash").c_str()), 0);
        }
        NullEventSink sink;
        std::atomic<bool> cancel{false};

        const ActionResult result = delete_files(file_items({tree->path("keep me.txt")}), sink, cancel);

        EXPECT_EQ(result.successful.size(), 1U);
        EXPECT_EQ(read_text(used + "/files/keep me.txt"), "volume");
        // Relative to the top of the volume, as a volume trash records it.
        const std::string relative = tree->root().substr(top.size() + 1) + "/keep%20me.txt";
        EXPECT_NE(read_text(used + "/info/keep me.txt.trashinfo").find("\nPath=" + relative + "\n"), std::string::npos);
        restore(used, "keep me.txt", top + "/");
        EXPECT_EQ(tree->read("keep me.txt"), "volume");
        std::error_code ignored;
        std::filesystem::remove_all(top + "/.Trash", ignored);
        std::filesystem::remove_all(top + "/.Trash-" + uid, ignored);
    }
}

TEST(Trash, AFolderSwappedForALinkAfterTheScanIsNotFollowed) {
    TempTree tree("shared/sub/notes.txt = same\nvictim/notes.txt = same\n");
    const std::string marked = tree.path("shared/sub/notes.txt");
    struct stat shown {};
    ASSERT_EQ(::stat(marked.c_str(), &shown), 0);
    const FileItem item{marked,
                        {static_cast<std::uint64_t>(shown.st_size), std::nullopt,
                         std::to_string(shown.st_dev) + ":" + std::to_string(shown.st_ino), std::nullopt},
                        {}};
    ASSERT_EQ(::rename(tree.path("shared/sub").c_str(), tree.path("shared/sub-was").c_str()), 0);
    tree.symlink("shared/sub", "../victim");
    NullEventSink sink;
    std::atomic<bool> cancel{false};

    const ActionResult result = delete_files({item}, sink, cancel);

    EXPECT_EQ(result.failed, (std::vector<std::pair<std::string, std::string>>{{marked, "changed since the scan"}}));
    EXPECT_EQ(tree.read("victim/notes.txt"), "same");
    EXPECT_FALSE(std::filesystem::exists(trash_folder() + "/files/notes.txt"));
}

TEST(Trash, AMissingPathFailsWithTheReasonAndThePath) {
    TempTree tree;
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    const std::string missing = tree.path("missing.txt");
    const ActionResult result = delete_files(file_items({missing}), sink, cancel);
    ASSERT_EQ(result.failed.size(), 1U);
    const std::string& message = result.failed[0].second;
    EXPECT_TRUE(message.starts_with("Failed to move to trash: ")) << message;
    EXPECT_NE(message.find(missing), std::string::npos) << message;
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
}

TEST(Trash, AFileNoTrashCanTakeIsLeftInPlace) {
    // /dev/shm is another file system than the home trash, so GIO looks for
    // a trash at its top; a plain file where that folder would be blocks it.
    const std::string blocker = "/dev/shm/.Trash-" + std::to_string(::getuid());
    struct stat existing {};
    if (::lstat("/dev/shm/.Trash", &existing) == 0 || ::lstat(blocker.c_str(), &existing) == 0) {
        GTEST_SKIP() << "a trash folder already exists on /dev/shm";
    }
    { std::ofstream(blocker) << "not a folder"; }
    const auto tree = test::shm_tree("keep.txt = still here\n");
    const std::string file = tree->path("keep.txt");

    NullEventSink sink;
    std::atomic<bool> cancel{false};
    const ActionResult result = delete_files(file_items({file}), sink, cancel);

    ::unlink(blocker.c_str());
    ASSERT_EQ(result.failed.size(), 1U);
    EXPECT_TRUE(result.failed[0].second.starts_with("Failed to move to trash: ")) << result.failed[0].second;
    EXPECT_NE(result.failed[0].second.find(file), std::string::npos) << result.failed[0].second;
    EXPECT_EQ(tree->read("keep.txt"), "still here");
}

}  // namespace
}  // namespace tws
