// The file actions while another thread changes the files they act on.
//
// A round makes a folder of marked files (m0000, m0001, ...) and their kept
// copies (k0000, ...: same content), takes their stamps as a scan does,
// starts an adversary thread and runs one action over the marked files.
// Every version of every file starts with a header of its own, so afterwards
// the folder, the adversary's folder, the trash and the destination tell
// where each version went. The adversary replaces a file by exchanging it
// with its new version (RENAME_EXCHANGE) and keeps what it took back: to the
// path that is one atomic replacement, as a save is, and no version can be
// lost without the test knowing who lost it.
//
// The action's progress events and the adversary's changes draw numbers
// from one clock. A change complete before the action came to its file must
// be seen; a change that overlaps the action's work on the file may go
// either way, but every version must stay whole and accounted for.

#include "actions/safety_fixture.hpp"
#include "support/mounts.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_tree.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>

namespace tws::test {
namespace {

namespace fs = std::filesystem;

// What the adversary does while the action runs.
enum class Adversary : unsigned char {
    swap_newer,          // keeps putting a newer file at the path of the file being handled
    edit_keeping_mtime,  // edits a file in place, same size, and sets its modification time back
    kept_copy_removed,   // deletes the kept copy
    kept_copy_linked,    // puts a symbolic link to the marked file in the kept copy's place
    kept_copy_replaced,  // puts another file of the same content in the kept copy's place
    save_during_copy,    // saves a newer file over the path while the file is copied
    write_during_copy,   // writes into the file while it is copied
};

struct RaceCase {
    std::string name;
    Action action;
    bool across = false;  // a move to another file system
    Adversary adversary;
    bool compare_content = false;
    std::size_t file_size = 64;
    std::size_t files_per_round = 250;
    std::size_t rounds = 8;
};

void PrintTo(const RaceCase& race, std::ostream* out) { *out << race.name; }

constexpr std::size_t header_size = 48;
constexpr std::size_t swaps_per_file = 8;

std::string header(const std::string& tag) {
    std::string text = tag;
    text.resize(header_size, '.');
    return text;
}

std::string numbered(char prefix, std::size_t item) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%04zu", prefix, item);
    return name;
}

std::string marked_name(std::size_t item) { return numbered('m', item); }
std::string kept_name(std::size_t item) { return numbered('k', item); }

// The filler after a version's header.
constexpr char filler = 'x';

void write_all(int fd, const char* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put <= 0) throw std::runtime_error("cannot write a version");
        done += static_cast<std::size_t>(put);
    }
}

// A file of size bytes in the folder: the version's header, then filler.
void write_version(int folder, const std::string& name, const std::string& tag, std::size_t size) {
    static const std::string filling(std::size_t{1} << 16, filler);
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + name);
    const std::string first = header(tag);
    write_all(fd, first.data(), first.size());
    for (std::size_t left = size - first.size(); left > 0;) {
        const std::size_t part = std::min(left, filling.size());
        write_all(fd, filling.data(), part);
        left -= part;
    }
    ::close(fd);
}

// Whether the file is exactly that version of size bytes: its header, then filler.
bool holds_version(const std::string& path, const std::string& version_header, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    std::string part(header_size, '\0');
    if (!in.read(part.data(), static_cast<std::streamsize>(header_size)) || part != version_header) return false;
    std::size_t total = header_size;
    part.resize(std::size_t{1} << 16);
    while (in.read(part.data(), static_cast<std::streamsize>(part.size())) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        if (std::string_view(part.data(), got).find_first_not_of(filler) != std::string_view::npos) return false;
        total += got;
    }
    return total == size;
}

void spin_for(std::chrono::nanoseconds pause) {
    const auto until = std::chrono::steady_clock::now() + pause;
    while (std::chrono::steady_clock::now() < until) {
    }
}

// Numbers the action's progress: the clock reading when each item's first
// event came, and the item being handled now (the item count once done).
class ProgressClock final : public EventSink {
public:
    ProgressClock(const std::vector<FileItem>& items, std::atomic<std::uint64_t>& clock)
        : m_clock(clock), m_started(items.size(), 0) {
        for (std::size_t index = 0; index < items.size(); ++index) m_index.emplace(items[index].path, index);
    }

    void emit(std::string_view /*event*/, const Json& payload) override {
        const std::string file = payload.value("current_file", std::string());
        if (file == "Done") {
            m_current.store(m_started.size());
            return;
        }
        const auto found = m_index.find(file);
        if (found == m_index.end() || m_started[found->second] != 0) return;
        m_started[found->second] = m_clock.fetch_add(1) + 1;
        m_current.store(found->second);
    }

    [[nodiscard]] std::size_t current() const { return m_current.load(); }
    [[nodiscard]] std::uint64_t started(std::size_t item) const { return m_started[item]; }

private:
    std::atomic<std::uint64_t>& m_clock;
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<std::uint64_t> m_started;  // written by the action's thread only
    std::atomic<std::size_t> m_current{0};
};

// What the adversary did to each item, read once it has stopped.
struct Changes {
    explicit Changes(std::size_t count) : touched(count), changed_at(count), during_copy(count), edited(count) {}

    struct Version {
        std::string header;
        std::size_t item;
    };
    std::vector<Version> newer;             // new files made to take an item's path
    std::vector<bool> touched;              // anything was tried on the item or its kept copy
    std::vector<std::uint64_t> changed_at;  // when its one in-place or kept-copy change was complete (0: none)
    std::vector<bool> during_copy;          // written while its copy was under way
    std::vector<std::string> edited;        // the header an in-place change gave it
};

// One round's adversary: a thread that changes the files of the round until
// the action is done.
class AdversaryThread {
public:
    struct Setting {
        Adversary kind;
        std::size_t round;
        std::size_t count;
        std::size_t file_size;
        int files;  // the folder of the marked files and the kept copies
        int own;    // the adversary's folder, on the same file system
        const TmpfsMount* target;
        std::uint64_t target_base;  // bytes in use on the target before the round
    };

    AdversaryThread(const Setting& setting, const ProgressClock& progress, std::atomic<std::uint64_t>& clock,
                    Changes& changes)
        : m_setting(setting),
          m_progress(progress),
          m_clock(clock),
          m_changes(changes),
          m_random(static_cast<unsigned>(setting.round * 7919 + static_cast<unsigned>(setting.kind))) {
        if (m_setting.kind == Adversary::swap_newer) {
            // Made beforehand, so that a swap is one call and the swaps come
            // thick and fast, several while each file is handled.
            for (std::size_t version = 0; version < swaps_per_file * m_setting.count; ++version) {
                const std::string tag = "newer r" + std::to_string(m_setting.round) + " v" + std::to_string(version);
                m_pool.push_back({"pool-" + std::to_string(version), header(tag)});
                write_version(m_setting.own, m_pool.back().first, tag, m_setting.file_size);
            }
        }
        if (m_setting.kind == Adversary::write_during_copy) {
            // A writer that had the file open before the action came (a download, an editor).
            for (std::size_t item = 0; item < m_setting.count; ++item) {
                m_writers.push_back(::openat(m_setting.files, marked_name(item).c_str(), O_WRONLY | O_CLOEXEC));
            }
        }
        m_thread = std::thread([this] { run(); });
    }
    ~AdversaryThread() { stop(); }
    AdversaryThread(const AdversaryThread&) = delete;
    AdversaryThread& operator=(const AdversaryThread&) = delete;

    void stop() {
        m_stop.store(true);
        if (m_thread.joinable()) m_thread.join();
        for (const int fd : m_writers) {
            if (fd >= 0) ::close(fd);
        }
        m_writers.clear();
    }

private:
    bool done() const { return m_stop.load() || m_progress.current() >= m_setting.count; }

    std::uint64_t tick() { return m_clock.fetch_add(1) + 1; }

    std::string tag(std::string_view what, std::size_t item) {
        return std::string(what) + " r" + std::to_string(m_setting.round) + " i" + std::to_string(item) + " v" +
               std::to_string(m_serial);
    }

    void run() {
        switch (m_setting.kind) {
            case Adversary::swap_newer:
                return keep_swapping();
            case Adversary::edit_keeping_mtime:
            case Adversary::kept_copy_removed:
            case Adversary::kept_copy_linked:
            case Adversary::kept_copy_replaced:
                return change_each_once();
            case Adversary::save_during_copy:
            case Adversary::write_during_copy:
                return act_during_copies();
        }
    }

    // A new version of the item's file in the adversary's folder, ready to take its path.
    std::string prepare_newer(std::size_t item) {
        const std::string name = "new-" + std::to_string(m_serial);
        const std::string version = tag("newer", item);
        ++m_serial;
        write_version(m_setting.own, name, version, m_setting.file_size);
        m_changes.newer.push_back({header(version), item});
        return name;
    }

    // Puts the prepared version at the item's path: exchanged with what is
    // there (which stays in the adversary's folder), or into the free name.
    // A version that finds no way in stays in the adversary's folder too.
    void place_newer(std::size_t item, const std::string& name) {
        m_changes.touched[item] = true;
        const std::string path = marked_name(item);
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (::renameat2(m_setting.own, name.c_str(), m_setting.files, path.c_str(), RENAME_EXCHANGE) == 0) return;
            if (errno != ENOENT) return;
            if (::renameat2(m_setting.own, name.c_str(), m_setting.files, path.c_str(), RENAME_NOREPLACE) == 0) return;
            if (errno != EEXIST) return;
        }
    }

    // Swaps newer files into the path of the file being handled (now and
    // then the next one), at random moments of its handling, until it is done.
    void keep_swapping() {
        for (const auto& [name, version] : m_pool) {
            std::size_t item = m_setting.count;
            while (!done() && item >= m_setting.count) item = m_progress.current() + (m_random() % 4 == 0 ? 1 : 0);
            if (done()) return;
            spin_for(std::chrono::nanoseconds(m_random() % 4000));
            m_changes.newer.push_back({version, item});
            place_newer(item, name);
        }
    }

    // Changes each item (or its kept copy) once, picking items at or a little
    // ahead of the one being handled, so the changes land before the action
    // comes to the file as well as while it works on it.
    void change_each_once() {
        while (!done()) {
            const std::size_t item = m_progress.current() + m_random() % 6;
            if (item >= m_setting.count || m_changes.touched[item]) continue;
            m_changes.touched[item] = true;
            spin_for(std::chrono::nanoseconds(m_random() % 20000));
            if (change(item)) m_changes.changed_at[item] = tick();
        }
    }

    bool change(std::size_t item) {
        const std::string kept = kept_name(item);
        const std::string spare = "spare-" + std::to_string(m_serial++);
        switch (m_setting.kind) {
            case Adversary::edit_keeping_mtime:
                return edit_in_place(item);
            case Adversary::kept_copy_removed:
                return ::unlinkat(m_setting.files, kept.c_str(), 0) == 0;
            case Adversary::kept_copy_linked:
                return ::symlinkat(marked_name(item).c_str(), m_setting.own, spare.c_str()) == 0 &&
                       ::renameat(m_setting.own, spare.c_str(), m_setting.files, kept.c_str()) == 0;
            case Adversary::kept_copy_replaced:
                write_version(m_setting.own, spare, "original i" + std::to_string(item), m_setting.file_size);
                return ::renameat(m_setting.own, spare.c_str(), m_setting.files, kept.c_str()) == 0;
            default:
                return false;
        }
    }

    // What a tagger does: rewrites bytes in place and puts the old
    // modification time back.
    bool edit_in_place(std::size_t item) {
        const int fd = ::openat(m_setting.files, marked_name(item).c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat before {};
        const std::string edited = header(tag("edited", item));
        const bool ok = ::fstat(fd, &before) == 0 &&
                        ::pwrite(fd, edited.data(), edited.size(), 0) == static_cast<ssize_t>(header_size);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        const bool restored = ok && ::futimens(fd, times) == 0;
        ::close(fd);
        if (ok) m_changes.edited[item] = edited;
        return restored;
    }

    // The bytes of the copy under way: every finished copy holds exactly
    // file_size bytes (a whole number of pages), so what is left over is the
    // one being made.
    std::uint64_t copy_progress() const {
        return (m_setting.target->used_bytes() - m_setting.target_base) % m_setting.file_size;
    }

    // Once the copy of the file being handled is a quarter done, saves a
    // newer file over its path, or writes into it through a descriptor
    // opened before the action began. A write counts as made during the copy
    // only when, after it, that copy was still unfinished.
    void act_during_copies() {
        const std::uint64_t quarter = m_setting.file_size / 4;
        std::size_t last = m_setting.count;
        while (!done()) {
            const std::size_t item = m_progress.current();
            if (item == last || item >= m_setting.count) continue;
            last = item;
            const bool save = m_setting.kind == Adversary::save_during_copy;
            const std::string prepared = save ? prepare_newer(item) : std::string();
            bool copying = false;
            while (!done() && m_progress.current() == item && !copying) copying = copy_progress() >= quarter;
            if (!copying) continue;
            if (save) {
                place_newer(item, prepared);
                continue;
            }
            m_changes.touched[item] = true;
            const std::string written = header(tag("written", item));
            ++m_serial;
            if (::pwrite(m_writers[item], written.data(), written.size(), 0) != static_cast<ssize_t>(header_size))
                continue;
            m_changes.edited[item] = written;
            const bool unfinished = copy_progress() != 0;
            m_changes.during_copy[item] = unfinished && m_progress.current() == item;
            m_changes.changed_at[item] = tick();
        }
    }

    Setting m_setting;
    const ProgressClock& m_progress;
    std::atomic<std::uint64_t>& m_clock;
    Changes& m_changes;
    std::mt19937 m_random;
    std::vector<int> m_writers;
    std::vector<std::pair<std::string, std::string>> m_pool;  // name and header of each version made beforehand
    std::size_t m_serial = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Where a version was found after the round.
enum class Where : unsigned char { files, adversary, destination, trash };

struct Place {
    Where where;
    std::string name;
};

std::string describe(const Place& place) {
    static constexpr std::array<std::string_view, 4> names = {"its folder", "the adversary's folder", "the destination",
                                                              "the trash"};
    return std::string(names[static_cast<std::size_t>(place.where)]) + " as " + place.name;
}

class ActionRace : public testing::TestWithParam<RaceCase> {
protected:
    // The files a round leaves: every regular file by its header, kept
    // copies aside; anything else in the marked files' folder is a fault.
    struct Survey {
        std::map<std::string, std::vector<Place>> by_header;
        std::vector<std::string> faults;
    };

    static Survey survey(const std::string& files, const std::string& adversary, const std::string& destination,
                         const std::string& trash) {
        Survey found;
        const std::array<std::pair<Where, std::string>, 4> folders = {{{Where::files, files},
                                                                       {Where::adversary, adversary},
                                                                       {Where::destination, destination},
                                                                       {Where::trash, trash}}};
        for (const auto& [where, folder] : folders) {
            std::error_code missing;
            for (const auto& entry : fs::directory_iterator(folder, missing)) {
                const std::string name = entry.path().filename().string();
                if (where == Where::files && name.starts_with('k')) continue;
                if (!entry.is_regular_file() || entry.is_symlink()) {
                    if (where != Where::adversary) found.faults.push_back("not a file: " + entry.path().string());
                    continue;
                }
                found.by_header[read_file(entry.path().string(), header_size)].push_back({where, name});
            }
        }
        return found;
    }
};

TEST_P(ActionRace, EveryVersionIsAccountedFor) {
    const RaceCase& race = GetParam();
    // Everything lies on a tmpfs of the test's own, home trash included:
    // the rounds run at memory speed and leave the disk alone. A move across
    // file systems goes to a second one.
    TempTree base("work/\ntarget/\n");
    const auto size_mib = static_cast<unsigned>(64 + 3 * race.files_per_round * race.file_size / (1024 * 1024));
    const TmpfsMount work(base.path("work"), size_mib);
    std::optional<TmpfsMount> target;
    if (race.across) target.emplace(base.path("target"), size_mib);
    fs::create_directories(work.path() + "/data");
    // The actions read XDG_DATA_HOME each time they trash a file.
    const ScopedEnv data_home("XDG_DATA_HOME", work.path() + "/data");
    const bool removal = race.action != Action::move;
    std::size_t during_copies = 0;

    for (std::size_t round = 0; round < race.rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string root = work.path() + "/" + std::to_string(round);
        const std::string files = root + "/files";
        const std::string adversary = root + "/adversary";
        const std::string destination = race.across ? target->path() + "/dest" : root + "/dest";
        fs::create_directories(files);
        fs::create_directories(adversary);
        fs::create_directories(destination);
        fs::remove_all(home_trash());

        const std::size_t count = race.files_per_round;
        std::vector<std::string> originals;
        std::vector<FileItem> items;
        const int files_fd = ::open(files.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int adversary_fd = ::open(adversary.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(files_fd, 0);
        ASSERT_GE(adversary_fd, 0);
        for (std::size_t item = 0; item < count; ++item) {
            const std::string tag = "original i" + std::to_string(item);
            write_version(files_fd, marked_name(item), tag, race.file_size);
            if (removal) write_version(files_fd, kept_name(item), tag, race.file_size);
            originals.push_back(header(tag));
        }
        for (std::size_t item = 0; item < count; ++item) {
            const std::string path = files + "/" + marked_name(item);
            items.push_back(removal ? marked_file(path, {files + "/" + kept_name(item)}, race.compare_content)
                                    : marked_file(path, {}, race.compare_content));
        }

        // A change made within the same tick of the kernel's coarse clock as
        // the stamps could leave the status-change time as it was.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

        std::atomic<std::uint64_t> clock{0};
        ProgressClock progress(items, clock);
        Changes changes(count);
        ActionResult result;
        {
            AdversaryThread thread({race.adversary, round, count, race.file_size, files_fd, adversary_fd,
                                    target ? &*target : nullptr, target ? target->used_bytes() : 0},
                                   progress, clock, changes);
            result = run_action(race.action, items, progress, destination);
            thread.stop();
        }
        ::close(files_fd);
        ::close(adversary_fd);

        // The judgement: where each version of each item went, against what
        // the answer says of the item.
        Survey found = survey(files, adversary, destination, home_trash() + "/files");
        std::vector<std::string>& faults = found.faults;
        std::map<std::string, std::string> failed(result.failed.begin(), result.failed.end());
        std::map<std::string, std::string> renamed(result.renamed.begin(), result.renamed.end());
        const std::set<std::string> successful(result.successful.begin(), result.successful.end());
        std::vector<std::vector<std::string>> newer(count);
        for (const auto& version : changes.newer) newer[version.item].push_back(version.header);
        std::set<std::pair<std::string, std::size_t>> accounted;  // header and index of its place

        for (std::size_t item = 0; item < count; ++item) {
            const std::string& path = items[item].path;
            const std::string name = marked_name(item);
            const bool removed = successful.contains(path);
            const auto refusal = failed.find(path);
            const bool refused = refusal != failed.end();
            const std::string message = refused ? refusal->second : std::string();
            const std::string label = path + " (" + (removed ? "reported done" : "refused: " + message) + ")";
            if (removed == refused) {
                faults.push_back(label + ": reported " + (removed ? "twice" : "not at all"));
                continue;
            }
            // Its own name, or a name its refusal gives.
            const auto reported = [&](const Place& place) {
                if (place.where == Where::files && place.name == name) return true;
                return refused && place.where != Where::destination && message.find(place.name) != std::string::npos;
            };
            // Where the versions with these headers are, each place marked as seen.
            const auto places_of = [&](const std::vector<std::string>& headers) {
                std::vector<std::pair<std::string, Place>> at;
                for (const std::string& wanted : headers) {
                    const auto hit = found.by_header.find(wanted);
                    if (hit == found.by_header.end()) continue;
                    for (std::size_t index = 0; index < hit->second.size(); ++index) {
                        at.emplace_back(wanted, hit->second[index]);
                        accounted.emplace(wanted, index);
                    }
                }
                return at;
            };

            // What the scan did not record: a newer file at its path, an edit
            // complete before the action came to it, a write during its copy.
            const bool edited_before = changes.changed_at[item] != 0 && !changes.edited[item].empty() &&
                                       changes.changed_at[item] < progress.started(item);
            const bool unrecorded_edit = edited_before || changes.during_copy[item];
            std::vector<std::string> unrecorded = newer[item];
            if (unrecorded_edit) unrecorded.push_back(changes.edited[item]);
            for (const std::string& version : unrecorded) {
                const auto at = places_of({version});
                if (at.size() != 1) {
                    faults.push_back(label + ": the unrecorded version '" + version + "' is in " +
                                     std::to_string(at.size()) + " places");
                } else if (at[0].second.where != Where::adversary && !reported(at[0].second)) {
                    faults.push_back(label + ": the unrecorded version '" + version + "' ended in " +
                                     describe(at[0].second));
                }
            }

            // The file the scan recorded, with an edit that overlapped the
            // action's work on it. (An edit before it is all that is left of
            // the file, and was followed above.)
            std::vector<std::string> recorded = {originals[item]};
            if (!changes.edited[item].empty()) recorded.push_back(changes.edited[item]);
            const auto at = places_of(recorded);
            if (unrecorded_edit) {
                if (removed) {
                    faults.push_back(label + (edited_before ? ": changed before the action came to it"
                                                            : ": written to while it was copied"));
                }
            } else if (removed) {
                const bool moved = race.action == Action::move;
                const std::string expected_name = renamed.contains(path) ? renamed[path] : name;
                if (race.action == Action::permanent_delete && !at.empty()) {
                    faults.push_back(label + ": still in " + describe(at[0].second));
                } else if (race.action == Action::trash &&
                           (at.size() != 1 || at[0].second.where != Where::trash ||
                            !fs::exists(home_trash() + "/info/" + at[0].second.name + ".trashinfo"))) {
                    faults.push_back(label + ": not in the trash with its record");
                } else if (moved && (at.size() != 1 || at[0].second.where != Where::destination ||
                                     at[0].second.name != expected_name)) {
                    faults.push_back(label + ": not at the destination as " + expected_name);
                } else if (moved) {
                    // What the scan saw, or an edit that overlapped the action's
                    // work on the file: between the first look and the setting
                    // aside, an edit that restores the modification time can
                    // only show in the status-change time, which the setting
                    // aside changes as well.
                    // A write that does not restore it shows in the modification
                    // time, and its content never arrives.
                    bool whole = false;
                    for (const std::string& version : recorded) {
                        const bool possible =
                            version == originals[item] || race.adversary == Adversary::edit_keeping_mtime;
                        whole = whole ||
                                (possible && holds_version(destination + "/" + expected_name, version, race.file_size));
                    }
                    if (!whole) faults.push_back(label + ": the destination does not hold the recorded content");
                }
            } else {
                if (!is_refusal(message, race.compare_content)) faults.push_back(label + ": not a refusal's text");
                if (at.size() != 1 || !(at[0].second.where == Where::adversary || reported(at[0].second))) {
                    faults.push_back(label + ": the recorded file is not in its place (found in " +
                                     std::to_string(at.size()) + " places)");
                }
            }

            // Changes the action must have seen.
            const bool kept_changed_before =
                race.adversary >= Adversary::kept_copy_removed && race.adversary <= Adversary::kept_copy_replaced &&
                changes.changed_at[item] != 0 && changes.changed_at[item] < progress.started(item);
            if (kept_changed_before && !(refused && message.starts_with(refusal_text(Refusal::kept_copy_gone)))) {
                faults.push_back(label + ": its kept copy had changed before the action came to it");
            }
            // An item nothing touched goes through.
            if (!changes.touched[item] && !removed) faults.push_back(label + ": untouched, yet refused");
            // The action never touches a kept copy.
            const bool kept_changed = race.adversary >= Adversary::kept_copy_removed &&
                                      race.adversary <= Adversary::kept_copy_replaced && changes.touched[item];
            if (removal && !kept_changed && read_file(files + "/" + kept_name(item), header_size) != originals[item]) {
                faults.push_back(label + ": its kept copy is not intact");
            }
        }
        // Whatever else the round left outside the adversary's folder.
        for (const auto& [version, places] : found.by_header) {
            for (std::size_t index = 0; index < places.size(); ++index) {
                if (places[index].where != Where::adversary && !accounted.contains({version, index})) {
                    faults.push_back("unaccounted '" + version + "' in " + describe(places[index]));
                }
            }
        }
        for (std::size_t item = 0; item < count; ++item) during_copies += changes.during_copy[item] ? 1 : 0;

        std::string shown;
        for (std::size_t index = 0; index < faults.size() && index < 20; ++index) shown += faults[index] + "\n";
        ASSERT_TRUE(faults.empty()) << faults.size() << " faults, the first ones:\n" << shown;
        fs::remove_all(root);
        if (race.across) fs::remove_all(destination);
    }
    // The write adversary must really have hit copies under way.
    if (race.adversary == Adversary::write_during_copy) {
        EXPECT_GT(during_copies, 0U);
    }
}

std::vector<RaceCase> race_cases() {
    const std::array<std::string_view, 7> adversary_names = {"SwapNewer",      "EditKeepingMtime", "KeptCopyRemoved",
                                                             "KeptCopyLinked", "KeptCopyReplaced", "SaveDuringCopy",
                                                             "WriteDuringCopy"};
    const auto name_of = [&](Adversary adversary) {
        return std::string(adversary_names[static_cast<std::size_t>(adversary)]);
    };
    std::vector<RaceCase> cases;
    // The removals after either scan: a quick scan's groups have their
    // content compared with the kept copy as well, which takes longer.
    for (const Adversary adversary :
         {Adversary::swap_newer, Adversary::edit_keeping_mtime, Adversary::kept_copy_removed,
          Adversary::kept_copy_linked, Adversary::kept_copy_replaced}) {
        for (const bool quick : {false, true}) {
            const std::string name = name_of(adversary) + (quick ? "AfterQuickScan" : "");
            cases.push_back({"Trash" + name, Action::trash, false, adversary, quick});
            cases.push_back({"PermanentDelete" + name, Action::permanent_delete, false, adversary, quick});
        }
    }
    for (const Adversary adversary : {Adversary::swap_newer, Adversary::edit_keeping_mtime}) {
        cases.push_back({"Move" + name_of(adversary), Action::move, false, adversary});
        cases.push_back({"MoveAcross" + name_of(adversary), Action::move, true, adversary});
    }
    // Copies long enough for the adversary to act while they run.
    for (const Adversary adversary : {Adversary::save_during_copy, Adversary::write_during_copy}) {
        cases.push_back({"MoveAcross" + name_of(adversary), Action::move, true, adversary, false, 256 << 10, 125, 16});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Races, ActionRace, testing::ValuesIn(race_cases()),
                         [](const testing::TestParamInfo<RaceCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tws::test
