#include "scan/detect.hpp"

#include "base/error.hpp"
#include "core/path_text.hpp"
#include "os/file_status.hpp"
#include "scan/sha256.hpp"
#include "scan/worker_pool.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <span>

namespace tws::scan {

DuplicateFile describe_file(std::string_view path, const os::FileStatus& status) {
    DuplicateFile file;
    file.full_path = path;
    file.size = status.size;
    file.modified = os::modification_seconds(status);
    file.status_changed = os::status_change_seconds(status);
    file.device = status.device;
    file.inode = status.inode;
    return file;
}

namespace {

constexpr std::size_t batch_size = 10;
constexpr std::size_t cache_line = 64;

// Calls form(begin, end) for every run of two or more equal keys in a sorted range.
template <typename Items, typename Equal, typename Form>
void for_each_run(const Items& items, Equal equal, Form form) {
    std::size_t begin = 0;
    while (begin < items.size()) {
        std::size_t end = begin + 1;
        while (end < items.size() && equal(items[begin], items[end])) {
            ++end;
        }
        if (end - begin > 1) {
            form(begin, end);
        }
        begin = end;
    }
}

// A file's name as two numbers that order as its first sixteen bytes do
// (names hold no NUL, so a shorter name's zero padding sorts first): most
// names are told apart, or found equal, without reading them again.
struct NameKey {
    std::uint64_t head = 0;  // bytes 0 to 7
    std::uint64_t next = 0;  // bytes 8 to 15
    std::uint64_t index : 63 = 0;
    std::uint64_t is_long : 1 = 0;  // longer than sixteen bytes: the rest decides

    NameKey(std::string_view name, std::size_t file_index)
        : head(bytes_as_number(name, 0)),
          next(bytes_as_number(name, 8)),
          index(file_index),
          is_long(name.size() > 16) {}

    static std::uint64_t bytes_as_number(std::string_view name, std::size_t from) {
        std::uint64_t number = 0;
        for (std::size_t i = from; i < from + 8; ++i) {
            number = (number << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0U);
        }
        return number;
    }
};

// Name byte order, then the order the files were collected in.
class NameOrder {
public:
    explicit NameOrder(const CollectedFiles& files) : m_files(files) {}

    bool operator()(const NameKey& a, const NameKey& b) const {
        if (a.head != b.head) {
            return a.head < b.head;
        }
        if (a.next != b.next) {
            return a.next < b.next;
        }
        if (a.is_long != b.is_long) {
            return b.is_long == 1;  // the other has exactly these sixteen bytes
        }
        if (a.is_long == 1) {
            const int order = rest(a).compare(rest(b));
            if (order != 0) {
                return order < 0;
            }
        }
        return a.index < b.index;
    }

    [[nodiscard]] bool same_name(const NameKey& a, const NameKey& b) const {
        return a.head == b.head && a.next == b.next && a.is_long == b.is_long && (a.is_long == 0 || rest(a) == rest(b));
    }

private:
    [[nodiscard]] std::string_view rest(const NameKey& key) const { return m_files.name(key.index).substr(16); }
    const CollectedFiles& m_files;
};

// A time as nanoseconds since the epoch, which holds the years 1678 to 2262.
// A time outside them is kept as the nearest end: the record then differs
// from the file, and an action refuses it as changed, which is safe.
std::int64_t nanoseconds_since_epoch(std::int64_t seconds, std::uint32_t nanoseconds) {
    constexpr std::int64_t per_second = 1'000'000'000;
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / per_second - 1;
    if (seconds > limit) return std::numeric_limits<std::int64_t>::max();
    if (seconds < -limit) return std::numeric_limits<std::int64_t>::min();
    return seconds * per_second + static_cast<std::int64_t>(nanoseconds);
}

void split_nanoseconds(std::int64_t time, std::int64_t& seconds, std::uint32_t& nanoseconds) {
    constexpr std::int64_t per_second = 1'000'000'000;
    seconds = time / per_second;
    std::int64_t rest = time % per_second;
    if (rest < 0) {
        rest += per_second;
        --seconds;
    }
    nanoseconds = static_cast<std::uint32_t>(rest);
}

// What sizing saw of one file, kept until the records are built, so that an
// action later finds the file as it was compared. The device is a slot in a
// table of the few devices met. A million of these stay for the whole scan:
// packed to 28 bytes, with the times as single numbers.
#pragma pack(push, 4)
struct Stamp {
    std::uint64_t inode = 0;
    std::int64_t modified = 0;  // nanoseconds_since_epoch
    std::int64_t changed = 0;   // the status-change time, likewise
    std::uint32_t device_slot = 0;
};
#pragma pack(pop)
static_assert(sizeof(Stamp) == 28);

// The digest of a file's head.
struct HeadEntry {
    enum class State : unsigned char { not_wanted, wanted, read, whole_file, failed };
    Digest digest{};
    State state = State::not_wanted;
};

// Why sizing passed a file over; the reason's text is made once the
// threads are done, in the order the files were collected.
struct SizingSkip {
    enum class Why : unsigned char { invalid_name, unreadable, link, vanished };
    std::size_t index;
    Why why;
    int error;
};

struct HashFailure {
    std::size_t index;
    Error failure;
};

// A file passed over, by its collected path.
void skip(std::vector<SkippedItem>& skipped, const CollectedFiles& files, std::size_t index, SkipCause cause) {
    std::string path;
    skipped.push_back(SkippedItem{path_text(files.path(index, path)), std::move(cause)});
}

// What the threads noted in `found` (records with a file index), taken from
// them and put in the order of the files.
template <typename Worker, typename Found>
std::vector<Found> take_in_file_order(std::vector<Worker>& workers, std::vector<Found> Worker::*found) {
    std::vector<Found> all;
    for (Worker& worker : workers) {
        auto& own = worker.*found;
        all.insert(all.end(), own.begin(), own.end());
        own = {};
    }
    std::sort(all.begin(), all.end(), [](const Found& a, const Found& b) { return a.index < b.index; });
    return all;
}

// What sizing found: the size of each collected file, and for those taking
// part, what was seen of them.
struct SizedFiles {
    std::vector<std::uint64_t> sizes;    // 0: not taking part (empty, skipped, a repeated path)
    std::vector<Stamp> stamps;           // by index; valid where sizes is not 0
    std::vector<std::uint64_t> devices;  // the devices Stamp::device_slot names

    [[nodiscard]] os::FileStatus stamp(std::size_t index) const {
        const Stamp& kept = stamps[index];
        os::FileStatus status;
        status.kind = os::FileKind::regular;
        status.device = devices[kept.device_slot];
        status.inode = kept.inode;
        status.size = sizes[index];
        split_nanoseconds(kept.modified, status.modified_seconds, status.modified_nanoseconds);
        split_nanoseconds(kept.changed, status.changed_seconds, status.changed_nanoseconds);
        return status;
    }

    [[nodiscard]] std::uint64_t head_part(std::size_t index) const {
        return std::min<std::uint64_t>(sizes[index], FileHasher::head_bytes);
    }

    // The openings a file may cost: its head, and its whole when it is longer.
    [[nodiscard]] std::uint64_t opens_of(std::size_t index) const {
        return sizes[index] > FileHasher::head_bytes ? 2 : 1;
    }
};

// The sizing stage: the status of every collected file, read by the pool's
// threads. Each thread keeps its folder handles and what it found wrong.
class Sizing {
public:
    Sizing(const CollectedFiles& files, std::uint64_t min_size) : m_files(files), m_min_size(min_size) {}

    SizedFiles run(WorkerPool& pool, Progress& progress, std::vector<SkippedItem>& skipped) {
        const std::size_t n = m_files.size();
        progress.begin(Phase::sizing, "Sizing " + std::to_string(n) + (n == 1 ? " file..." : " files..."));
        m_sized.sizes.assign(n, 0);
        m_sized.stamps.assign(n, Stamp{});
        std::vector<Worker> workers(pool.size());
        pool.run(
            n, [&](std::size_t worker, std::size_t k) { size_file(workers[worker], k); },
            [&](std::size_t k) {
                if (progress.due()) {
                    progress.send(Phase::sizing, static_cast<double>(k) / static_cast<double>(n),
                                  path_text(m_files.name(k)));
                    progress.restart_timer();
                }
            });
        for (const SizingSkip& passed : take_in_file_order(workers, &Worker::skips)) {
            skip(skipped, m_files, passed.index, reason_of(passed));
        }
        drop_repeated_paths();
        return std::move(m_sized);
    }

private:
    // On cache lines of its own: each thread writes to its own all the time.
    struct alignas(cache_line) Worker {
        os::SiblingStatus status_reader;
        std::string path;  // where a path is assembled
        std::size_t checked_folder = std::numeric_limits<std::size_t>::max();
        bool folder_valid = false;
        std::uint64_t last_device = 0;
        std::uint32_t last_device_slot = std::numeric_limits<std::uint32_t>::max();
        std::vector<SizingSkip> skips;
    };

    static SkipCause reason_of(const SizingSkip& passed) {
        switch (passed.why) {
            case SizingSkip::Why::invalid_name:
                return SkipReason::invalid_name;
            case SizingSkip::Why::unreadable:
                return skip_cause_for_error(passed.error);
            case SizingSkip::Why::link:
                return SkipReason::symbolic_link;
            case SizingSkip::Why::vanished:
                break;
        }
        return SkipReason::vanished;
    }

    void size_file(Worker& worker, std::size_t k) {
        const std::string_view file = m_files.path(k, worker.path);
        // A name that cannot be written exactly could lead an action to
        // another file. Split at a slash, the path is valid if both parts
        // are: each folder is checked once.
        const std::size_t folder = m_files.folder_number(k);
        if (folder != worker.checked_folder) {
            worker.checked_folder = folder;
            worker.folder_valid = is_valid_utf8(m_files.folder(k));
        }
        if (!worker.folder_valid || !is_valid_utf8(m_files.name(k))) {
            worker.skips.push_back(SizingSkip{k, SizingSkip::Why::invalid_name, 0});
            return;
        }
        // Collection took no link; one here was swapped in since and is not followed.
        const auto status = worker.status_reader.status_of(file);
        if (!status) {
            worker.skips.push_back(SizingSkip{k, SizingSkip::Why::unreadable, status.error().code});
            return;
        }
        if (status->kind != os::FileKind::regular) {
            worker.skips.push_back(SizingSkip{
                k, status->kind == os::FileKind::link ? SizingSkip::Why::link : SizingSkip::Why::vanished, 0});
            return;
        }
        if (status->size < m_min_size) {
            return;
        }
        m_sized.sizes[k] = status->size;
        m_sized.stamps[k] =
            Stamp{status->inode, nanoseconds_since_epoch(status->modified_seconds, status->modified_nanoseconds),
                  nanoseconds_since_epoch(status->changed_seconds, status->changed_nanoseconds),
                  device_slot(worker, status->device)};
    }

    // A slot in the table of devices met; each thread remembers its last.
    std::uint32_t device_slot(Worker& worker, std::uint64_t device) {
        if (worker.last_device_slot == std::numeric_limits<std::uint32_t>::max() || worker.last_device != device) {
            const std::lock_guard lock(m_devices_mutex);
            auto& devices = m_sized.devices;
            const auto found = std::find(devices.begin(), devices.end(), device);
            worker.last_device_slot = static_cast<std::uint32_t>(found - devices.begin());
            worker.last_device = device;
            if (found == devices.end()) {
                devices.push_back(device);
            }
        }
        return worker.last_device_slot;
    }

    // One file reached by several paths (overlapping roots, hard links)
    // would be its own duplicate: the first path met stands for it.
    void drop_repeated_paths() {
        struct IdentityKey {
            std::uint32_t device_slot;
            std::uint64_t inode;
            std::size_t index;
            // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 misreads a defaulted <=>
            auto operator<=>(const IdentityKey&) const = default;
        };
        std::vector<IdentityKey> by_identity;
        for (std::size_t k = 0; k < m_sized.sizes.size(); ++k) {
            if (m_sized.sizes[k] != 0) {
                by_identity.push_back(IdentityKey{m_sized.stamps[k].device_slot, m_sized.stamps[k].inode, k});
            }
        }
        std::sort(by_identity.begin(), by_identity.end());
        for (std::size_t i = 1; i < by_identity.size(); ++i) {
            if (by_identity[i].device_slot == by_identity[i - 1].device_slot &&
                by_identity[i].inode == by_identity[i - 1].inode) {
                m_sized.sizes[by_identity[i].index] = 0;
            }
        }
    }

    const CollectedFiles& m_files;
    std::uint64_t m_min_size;
    SizedFiles m_sized;
    std::mutex m_devices_mutex;  // guards m_sized.devices while files are sized
};

// Sizes shared by two or more files, largest size first.
struct SizeGroups {
    std::vector<std::size_t> by_size;  // the files taking part, by size, then in collection order
    std::vector<std::pair<std::size_t, std::size_t>> ranges;  // one range of by_size for each size shared

    [[nodiscard]] std::size_t size() const { return ranges.size(); }
    [[nodiscard]] std::span<const std::size_t> group(std::size_t g) const {
        return std::span(by_size).subspan(ranges[g].first, ranges[g].second - ranges[g].first);
    }
};

SizeGroups find_size_groups(const SizedFiles& sized) {
    const auto& sizes = sized.sizes;
    SizeGroups groups;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        if (sizes[k] != 0) {
            groups.by_size.push_back(k);
        }
    }
    std::sort(groups.by_size.begin(), groups.by_size.end(),
              [&](std::size_t a, std::size_t b) { return sizes[a] != sizes[b] ? sizes[a] > sizes[b] : a < b; });
    for_each_run(
        groups.by_size, [&](std::size_t a, std::size_t b) { return sizes[a] == sizes[b]; },
        [&](std::size_t begin, std::size_t end) { groups.ranges.emplace_back(begin, end); });
    return groups;
}

// The groups as they are formed: their ids, a later stage's say on each, and
// their sending, ten to a batch, at the points where the groups formed since
// the last go out.
class Groups {
public:
    Groups(const CollectedFiles& files, const SizedFiles& sized, Progress& progress, const GroupStage& finish_group)
        : m_files(files),
          m_sized(sized),
          m_progress(progress),
          m_finish_group(finish_group),
          m_grouped(sized.sizes.size(), false) {}

    // Files of one size; the copies beyond the first are what it reclaims.
    void form(const std::vector<std::size_t>& members, std::uint64_t size, GroupKind kind) {
        const std::uint64_t copies = members.size() - 1;
        add(members, kind,
            size > std::numeric_limits<std::uint64_t>::max() / copies ? std::numeric_limits<std::uint64_t>::max()
                                                                      : size * copies);
    }

    // Files of any size: all but the largest are what it reclaims.
    void form_of_sizes(const std::vector<std::size_t>& members, GroupKind kind) {
        std::uint64_t sum = 0;
        std::uint64_t largest = 0;
        for (const std::size_t index : members) {
            sum = saturating_add(sum, m_sized.sizes[index]);
            largest = std::max(largest, m_sized.sizes[index]);
        }
        add(members, kind, sum - largest);
    }

    [[nodiscard]] bool grouped(std::size_t index) const { return m_grouped[index]; }

    // Sends the groups formed since the last flush, ten to a batch.
    void flush() {
        if (!m_progress.listening()) {
            m_flushed = m_groups.size();
        }
        while (m_flushed < m_groups.size()) {
            const std::size_t end = std::min(m_groups.size(), m_flushed + batch_size);
            Json batch = Json::array();
            for (std::size_t i = m_flushed; i < end; ++i) {
                batch.push_back(m_groups[i]);
            }
            m_progress.events().emit("duplicates-batch", batch);
            m_flushed = end;
        }
    }

    std::vector<DuplicateGroup> take() { return std::move(m_groups); }

private:
    void add(const std::vector<std::size_t>& members, GroupKind kind, std::uint64_t total_size) {
        DuplicateGroup group;
        group.id = std::to_string(m_groups.size() + 1);
        group.group_name = m_files.name(members.front());
        group.size_matches = std::to_string(members.size()) + " ITEMS";
        group.kind = kind;
        group.files.reserve(members.size());
        for (const std::size_t index : members) {
            group.files.push_back(describe_file(m_files.path(index, m_path), m_sized.stamp(index)));
            m_grouped[index] = true;
        }
        group.total_size = total_size;
        group.formatted_total_size = format_size(group.total_size);
        if (m_finish_group) m_finish_group(group);
        m_groups.push_back(std::move(group));
    }

    const CollectedFiles& m_files;
    const SizedFiles& m_sized;
    Progress& m_progress;
    const GroupStage& m_finish_group;
    std::string m_path;           // where a path is assembled
    std::vector<bool> m_grouped;  // by index: the file is in a group
    std::vector<DuplicateGroup> m_groups;
    std::size_t m_flushed = 0;
};

// The throttled point before a size group is compared; the groups formed so
// far go out with it.
void analyzing(Progress& progress, Groups& groups, std::span<const std::size_t> group, std::uint64_t size,
               double part) {
    if (progress.due()) {
        progress.send(Phase::comparing, part,
                      "Analyzing " + std::to_string(group.size()) + " files of size " + format_size(size));
        groups.flush();
        progress.restart_timer();
    }
}

// Runs of equal names among the files given (in collection order, which
// the order keeps among equal names), each a list of the files' indexes.
template <typename Form>
void for_each_name_run(const CollectedFiles& files, std::vector<NameKey>& names, Form form) {
    const NameOrder order(files);
    std::sort(names.begin(), names.end(), order);
    for_each_run(
        names, [&](const NameKey& a, const NameKey& b) { return order.same_name(a, b); },
        [&](std::size_t begin, std::size_t end) {
            std::vector<std::size_t> members;
            members.reserve(end - begin);
            for (std::size_t i = begin; i < end; ++i) {
                members.push_back(names[i].index);
            }
            form(members);
        });
}

// The quick scan's comparison: files of one size and one name.
void compare_names(const CollectedFiles& files, const SizedFiles& sized, const SizeGroups& size_groups, Groups& groups,
                   Progress& progress, const ScanSeams& seams) {
    for (std::size_t g = 0; g < size_groups.size(); ++g) {
        if (seams.before_size_group) {
            seams.before_size_group(g);
        }
        const auto group = size_groups.group(g);
        const std::uint64_t size = sized.sizes[group.front()];
        analyzing(progress, groups, group, size, static_cast<double>(g) / static_cast<double>(size_groups.size()));
        std::vector<NameKey> names;
        names.reserve(group.size());
        for (const std::size_t index : group) {
            names.emplace_back(files.name(index), index);
        }
        for_each_name_run(files, names, [&](const std::vector<std::size_t>& members) {
            groups.form(members, size, GroupKind::size_and_name);
        });
    }
}

// The quick scan's last pass: files of equal name that no group holds yet,
// whatever their size.
void match_names_only(const CollectedFiles& files, const SizedFiles& sized, Groups& groups) {
    // On a large tree nearly every file can be here.
    std::vector<NameKey> names;
    for (std::size_t k = 0; k < sized.sizes.size(); ++k) {
        if (sized.sizes[k] != 0 && !groups.grouped(k)) {
            names.emplace_back(files.name(k), k);
        }
    }
    for_each_name_run(files, names, [&](const std::vector<std::size_t>& members) {
        groups.form_of_sizes(members, GroupKind::name_only);
    });
}

SkipCause hash_failure_reason(const Error& failure) {
    if (FileHasher::changed_while_read(failure)) return {SkipReason::read_error, "it changed while it was compared"};
    if (failure.is(ErrorCondition::is_link)) {
        return SkipReason::symbolic_link;  // a link swapped in after sizing
    }
    return skip_cause_for_error(failure.code);
}

double seconds_since(std::chrono::steady_clock::time_point began) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// Adds the time since it was made to a counter of nanoseconds.
class Timed {
public:
    explicit Timed(std::atomic<std::uint64_t>& counter) : m_counter(counter) {}
    ~Timed() {
        m_counter.fetch_add(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                           std::chrono::steady_clock::now() - m_began)
                                                           .count()),
                            std::memory_order_relaxed);
    }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

private:
    std::atomic<std::uint64_t>& m_counter;
    std::chrono::steady_clock::time_point m_began = std::chrono::steady_clock::now();
};

// What each thread of the deep scan's reading keeps for itself: its hashing
// context and buffer, and what it found wrong. On cache lines of its own:
// each thread writes to its own all the time.
struct alignas(cache_line) ReadingWorker {
    std::optional<FileHasher> hasher;  // made on first use: a thread may open no file
    std::string path;                  // where a path is assembled
    std::string second_path;           // the other of two files compared
    std::vector<HashFailure> hash_failures;
    // Read by the caller for its progress: what is dealt with, and of it
    // what was read (heads and whole files apart, for the estimate).
    std::atomic<std::uint64_t> bytes_hashed{0};
    std::atomic<std::uint64_t> files_opened{0};
    std::atomic<std::uint64_t> heads_read{0};
    std::atomic<std::uint64_t> wholes_read{0};
    std::atomic<std::uint64_t> whole_bytes_read{0};
    std::atomic<std::uint64_t> head_nanoseconds{0};
    std::atomic<std::uint64_t> whole_nanoseconds{0};

    FileHasher& file_hasher() {
        if (!hasher) {
            hasher.emplace();
        }
        return *hasher;
    }
};

// The reading still to do, as the estimate sees it: the heads not yet
// read, the whole files planned and not yet read, and for the stretches
// not yet planned, the whole files longer than their heads in the share
// that the planned stretches needed.
struct WorkLeft {
    double heads = 0;
    double wholes = 0, whole_bytes = 0;
    double unplanned = 0, unplanned_bytes = 0;  // files longer than their heads
    double planned_bound = 0, planned_bound_bytes = 0;
    double planned = 0, planned_bytes = 0;
    double to_form = 0;  // files of the stretches whose groups are not formed yet

    [[nodiscard]] static double share(double part, double whole) { return whole > 0 ? part / whole : 1; }
    [[nodiscard]] double wholes_left() const {
        return std::max(0.0, wholes + unplanned * share(planned, planned_bound));
    }
    [[nodiscard]] double whole_bytes_left() const {
        return std::max(0.0, whole_bytes + unplanned_bytes * share(planned_bytes, planned_bound_bytes));
    }
};

// What planning a stretch's whole files found, for the counters and the
// estimate: the files longer than their heads that need no more reading,
// those the stretch holds, and the whole files planned.
struct WholesPlanned {
    std::uint64_t not_needed_bytes = 0;
    std::uint64_t not_needed_opens = 0;
    double bound = 0;
    double bound_bytes = 0;
    double planned = 0;
    double planned_bytes = 0;
};

// What the deep scan's reading has cost and what is left of it, for the
// progress counters and the estimate of the time left.
struct ReadingAccount {
    WorkLeft left;
    ReadingCost cost;
    std::optional<std::chrono::steady_clock::time_point> job_began;  // while the threads read

    // What the threads have read since the last call.
    void count(std::vector<ReadingWorker>& workers, Progress& progress) {
        for (ReadingWorker& worker : workers) {
            progress.add_bytes_hashed(worker.bytes_hashed.exchange(0, std::memory_order_relaxed));
            progress.add_files_opened(worker.files_opened.exchange(0, std::memory_order_relaxed));
            const auto take = [](std::atomic<std::uint64_t>& counter) {
                return static_cast<double>(counter.exchange(0, std::memory_order_relaxed));
            };
            const double heads = take(worker.heads_read);
            const double wholes = take(worker.wholes_read);
            const double whole_bytes = take(worker.whole_bytes_read);
            left.heads -= heads;
            left.wholes -= wholes;
            left.whole_bytes -= whole_bytes;
            cost.heads += heads;
            cost.wholes += wholes;
            cost.whole_bytes += whole_bytes;
            cost.head_seconds += take(worker.head_nanoseconds) * 1e-9;
            cost.whole_seconds += take(worker.whole_nanoseconds) * 1e-9;
        }
        ReadingCost so_far = cost;
        if (job_began) {
            so_far.job_seconds += seconds_since(*job_began);
        }
        progress.estimate_left(seconds_left(so_far, {std::max(0.0, left.heads), left.wholes_left(),
                                                     left.whole_bytes_left(), std::max(0.0, left.to_form)}));
    }

    // The whole files of a stretch are now known.
    void planned(const WholesPlanned& found, Progress& progress) {
        progress.add_bytes_hashed(found.not_needed_bytes);
        progress.add_files_opened(found.not_needed_opens);
        left.unplanned -= found.bound;
        left.unplanned_bytes -= found.bound_bytes;
        left.planned_bound += found.bound;
        left.planned_bound_bytes += found.bound_bytes;
        left.planned += found.planned;
        left.planned_bytes += found.planned_bytes;
        left.wholes += found.planned;
        left.whole_bytes += found.planned_bytes;
    }
};

// The whole-file reading of one file, or of two compared side by side.
struct WholeRead {
    std::size_t first = 0;   // places in SizeGroups::by_size
    std::size_t second = 0;  // the same as first for one file hashed whole
    std::optional<Digest> digest;
    FileHasher::PairOutcome outcome;  // a failure of the one file hashed whole is failures[0]

    [[nodiscard]] bool pair() const { return second != first; }
};

// Size groups read together: the heads of their files, then, in the job
// of the next stretch, the whole files whose heads agree; their groups
// are formed once both are read. Stretches follow the order in which the
// groups are formed, largest size first, so the first groups are formed
// within moments of the start; each is four times as large as the one
// before, so the heads of most files are still read in the order they
// were collected, folder by folder, which the file system answers
// fastest (each stretch opens a folder's handle again: with stretches
// twice as large, the source-like tree's deep scan opened 185,000 files
// and folders, with four times 176,000).
struct Stretch {
    std::size_t first_group = 0;
    std::size_t end_group = 0;
    std::size_t begin = 0;  // its files: a range of SizeGroups::by_size
    std::size_t end = 0;
    std::vector<HeadEntry> heads;   // by place in by_size, from begin
    std::vector<WholeRead> wholes;  // in the order of forming
};

// The size groups of the next stretch, from the group first on, until it
// holds about `files` files.
Stretch plan_stretch(const SizeGroups& size_groups, std::size_t first, std::size_t files, const ScanSeams& seams) {
    const auto& ranges = size_groups.ranges;
    Stretch stretch;
    stretch.first_group = first;
    stretch.begin = ranges[first].first;
    std::size_t g = first;
    do {
        if (seams.before_size_group) {
            seams.before_size_group(g);
        }
        ++g;
    } while (g < ranges.size() && ranges[g].first - stretch.begin < files);
    stretch.end_group = g;
    stretch.end = ranges[g - 1].second;
    stretch.heads.assign(stretch.end - stretch.begin, HeadEntry{{}, HeadEntry::State::wanted});
    return stretch;
}

struct Hashed {
    Digest digest;
    std::size_t place;  // in SizeGroups::by_size
    bool whole_file;
};

// The heads of one size group that were read, ordered by digest (equal
// digests in collection order).
std::vector<Hashed> hashed_heads(const Stretch& stretch, const std::pair<std::size_t, std::size_t>& range) {
    std::vector<Hashed> heads;
    heads.reserve(range.second - range.first);
    for (std::size_t place = range.first; place < range.second; ++place) {
        const HeadEntry& head = stretch.heads[place - stretch.begin];
        if (head.state != HeadEntry::State::failed) {
            heads.push_back(Hashed{head.digest, place, head.state == HeadEntry::State::whole_file});
        }
    }
    std::stable_sort(heads.begin(), heads.end(), [](const Hashed& a, const Hashed& b) { return a.digest < b.digest; });
    return heads;
}

bool same_digest(const Hashed& a, const Hashed& b) { return a.digest == b.digest; }

// The whole files to read, run by run of equal heads: where a run is two
// files longer than their heads, the two are compared side by side.
WholesPlanned plan_wholes(const SizedFiles& sized, const SizeGroups& size_groups, Stretch& stretch) {
    const auto& sizes = sized.sizes;
    const auto& by_size = size_groups.by_size;
    WholesPlanned found;
    for (std::size_t g = stretch.first_group; g < stretch.end_group; ++g) {
        const auto heads = hashed_heads(stretch, size_groups.ranges[g]);
        std::vector<bool> in_run(heads.size(), false);
        for_each_run(heads, same_digest, [&](std::size_t begin, std::size_t end) {
            std::vector<std::size_t> to_read;
            for (std::size_t i = begin; i < end; ++i) {
                in_run[i] = true;
                if (!heads[i].whole_file) to_read.push_back(heads[i].place);
            }
            if (to_read.size() == 2 && end - begin == 2) {
                stretch.wholes.push_back(WholeRead{to_read[0], to_read[1], {}, {}});
            } else {
                for (const std::size_t place : to_read) stretch.wholes.push_back(WholeRead{place, place, {}, {}});
            }
        });
        for (std::size_t i = 0; i < heads.size(); ++i) {
            if (!in_run[i] && !heads[i].whole_file) {
                const std::size_t index = by_size[heads[i].place];
                found.not_needed_bytes = saturating_add(found.not_needed_bytes, sizes[index] - sized.head_part(index));
                ++found.not_needed_opens;
            }
        }
    }
    for (std::size_t place = stretch.begin; place < stretch.end; ++place) {
        if (sized.opens_of(by_size[place]) == 2) {
            found.bound += 1;
            found.bound_bytes += static_cast<double>(sizes[by_size[place]]);
        }
    }
    for (const WholeRead& whole : stretch.wholes) {
        const double files = whole.pair() ? 2 : 1;
        found.planned += files;
        found.planned_bytes += files * static_cast<double>(sizes[by_size[whole.first]]);
    }
    return found;
}

// The deep scan's comparison: the heads of the files of each size group,
// then the whole files whose heads agree, read by the pool's threads a
// stretch at a time; the groups of a stretch are formed on the scan's own
// thread once its whole files are read.
class ContentComparison {
public:
    ContentComparison(const CollectedFiles& files, const SizedFiles& sized, const SizeGroups& size_groups,
                      WorkerPool& pool, Progress& progress, Groups& groups)
        : m_files(files),
          m_sized(sized),
          m_size_groups(size_groups),
          m_pool(pool),
          m_workers(pool.size()),
          m_progress(progress),
          m_groups(groups) {}

    // The files that could not be read join `skipped`: the heads in the
    // order of the files, then the whole files in the order of forming.
    void run(const ScanSeams& seams, std::vector<SkippedItem>& skipped) {
        count_work();
        m_progress.reading_begins();
        const auto& ranges = m_size_groups.ranges;
        // No stretch holds more than an eighth of the files (nor fewer than
        // a few thousand): the groups of the last ones, formed once their
        // reading is done, would otherwise come in one long wait at the end.
        const std::size_t largest_stretch =
            std::max<std::size_t>(std::size_t{4096}, (ranges.empty() ? 0 : ranges.back().second) / 8);
        std::size_t stretch_files = first_stretch_files;
        std::optional<Stretch> read_heads;  // whose whole files are read next
        std::size_t next_group = 0;
        while (next_group < ranges.size() || read_heads) {
            std::optional<Stretch> next;
            if (next_group < ranges.size()) {
                next = plan_stretch(m_size_groups, next_group, stretch_files, seams);
                next_group = next->end_group;
                stretch_files = std::min(stretch_files * 4, largest_stretch);
            }
            read_files(read_heads ? &*read_heads : nullptr, next ? &*next : nullptr);
            const auto forming_began = std::chrono::steady_clock::now();
            if (read_heads) {
                form_stretch(*read_heads);
            }
            if (next) {
                m_account.planned(plan_wholes(m_sized, m_size_groups, *next), m_progress);
            }
            m_account.cost.form_seconds += seconds_since(forming_began);
            m_account.count(m_workers, m_progress);
            read_heads = std::move(next);
        }
        for (const HashFailure& failed : take_in_file_order(m_workers, &ReadingWorker::hash_failures)) {
            skip(skipped, m_files, failed.index, hash_failure_reason(failed.failure));
        }
        for (auto& [index, reason] : m_whole_failures) {
            skip(skipped, m_files, index, std::move(reason));
        }
    }

private:
    static constexpr std::size_t first_stretch_files = 64;

    // Everything there is to read, for the progress counters and the estimate.
    void count_work() {
        for (std::size_t g = 0; g < m_size_groups.size(); ++g) {
            for (const std::size_t index : m_size_groups.group(g)) {
                m_progress.add_bytes_to_hash(m_sized.sizes[index]);
                m_progress.add_files_to_open(opens_of(index));
                m_account.left.heads += 1;
                m_account.left.to_form += 1;
                if (opens_of(index) == 2) {
                    m_account.left.unplanned += 1;
                    m_account.left.unplanned_bytes += static_cast<double>(m_sized.sizes[index]);
                }
            }
        }
    }

    // One job for the pool: the whole files of one stretch (largest first,
    // as the order of forming has them, and one at a time, so that the
    // threads end together) and the heads of the next, in collection order.
    void read_files(Stretch* wholes_of, Stretch* heads_of) {
        std::vector<std::size_t> heads;  // places in m_size_groups.by_size
        if (heads_of != nullptr) {
            heads.resize(heads_of->end - heads_of->begin);
            std::iota(heads.begin(), heads.end(), heads_of->begin);
            std::sort(heads.begin(), heads.end(), [this](std::size_t a, std::size_t b) {
                return m_size_groups.by_size[a] < m_size_groups.by_size[b];
            });
        }
        const std::size_t wholes = wholes_of != nullptr ? wholes_of->wholes.size() : 0;
        const auto file_of = [&](std::size_t item) {
            return m_size_groups.by_size[item < wholes ? wholes_of->wholes[item].first : heads[item - wholes]];
        };
        m_account.job_began = std::chrono::steady_clock::now();
        m_pool.run(
            wholes + heads.size(),
            [&](std::size_t worker, std::size_t item) {
                if (item < wholes) {
                    read_whole(m_workers[worker], wholes_of->wholes[item]);
                } else {
                    const std::size_t place = heads[item - wholes];
                    read_head(m_workers[worker], heads_of->heads[place - heads_of->begin],
                              m_size_groups.by_size[place]);
                }
            },
            [&](std::size_t item) {
                // On the scan's own thread, which alone forms groups, and
                // only between jobs: the groups of the stretches before this
                // one go out while it is read.
                if (m_progress.due()) {
                    m_account.count(m_workers, m_progress);
                    m_progress.send(Phase::comparing, m_progress.reading_done(),
                                    path_text(m_files.name(file_of(item))));
                    m_groups.flush();
                    m_progress.restart_timer();
                }
            },
            wholes);
        m_account.cost.job_seconds += seconds_since(*m_account.job_began);
        m_account.job_began.reset();
        m_account.count(m_workers, m_progress);
    }

    void read_head(ReadingWorker& worker, HeadEntry& entry, std::size_t k) {
        const Timed timed(worker.head_nanoseconds);
        FileHasher& hasher = worker.file_hasher();
        worker.heads_read.fetch_add(1, std::memory_order_relaxed);
        const auto head = hasher.head(m_files.path(k, worker.path), stamp(k));
        if (head) {
            entry.digest = head->digest;
            entry.state = head->whole_file ? HeadEntry::State::whole_file : HeadEntry::State::read;
            worker.bytes_hashed.fetch_add(entry.state == HeadEntry::State::whole_file ? m_sized.sizes[k] : head_part(k),
                                          std::memory_order_relaxed);
            worker.files_opened.fetch_add(entry.state == HeadEntry::State::whole_file ? opens_of(k) : 1,
                                          std::memory_order_relaxed);
        } else {
            entry.state = HeadEntry::State::failed;
            worker.bytes_hashed.fetch_add(m_sized.sizes[k], std::memory_order_relaxed);
            worker.files_opened.fetch_add(opens_of(k), std::memory_order_relaxed);
            worker.hash_failures.push_back(HashFailure{k, head.error()});
        }
    }

    void read_whole(ReadingWorker& worker, WholeRead& job) {
        const Timed timed(worker.whole_nanoseconds);
        FileHasher& hasher = worker.file_hasher();
        const std::size_t a = m_size_groups.by_size[job.first];
        if (job.pair()) {
            const std::size_t b = m_size_groups.by_size[job.second];
            std::string& other = worker.second_path;
            m_files.path(b, other);
            job.outcome = hasher.compare(m_files.path(a, worker.path), stamp(a), other, stamp(b));
            worker.bytes_hashed.fetch_add(
                saturating_add(m_sized.sizes[a] - head_part(a), m_sized.sizes[b] - head_part(b)),
                std::memory_order_relaxed);
            worker.files_opened.fetch_add(2, std::memory_order_relaxed);
            worker.wholes_read.fetch_add(2, std::memory_order_relaxed);
            worker.whole_bytes_read.fetch_add(saturating_add(m_sized.sizes[a], m_sized.sizes[b]),
                                              std::memory_order_relaxed);
        } else {
            auto digest = hasher.whole(m_files.path(a, worker.path), stamp(a));
            if (digest) {
                job.digest = *digest;
            } else {
                job.outcome.failures[0] = digest.error();
            }
            worker.bytes_hashed.fetch_add(m_sized.sizes[a] - head_part(a), std::memory_order_relaxed);
            worker.files_opened.fetch_add(1, std::memory_order_relaxed);
            worker.wholes_read.fetch_add(1, std::memory_order_relaxed);
            worker.whole_bytes_read.fetch_add(m_sized.sizes[a], std::memory_order_relaxed);
        }
    }

    [[nodiscard]] os::FileStatus stamp(std::size_t index) const { return m_sized.stamp(index); }
    [[nodiscard]] std::uint64_t head_part(std::size_t index) const { return m_sized.head_part(index); }
    [[nodiscard]] std::uint64_t opens_of(std::size_t index) const { return m_sized.opens_of(index); }

    // The groups of a stretch whose whole files are read, in the order of
    // forming; a failure is noted for the skipped list.
    void form_stretch(Stretch& stretch) {
        std::size_t next_read = 0;
        for (std::size_t g = stretch.first_group; g < stretch.end_group; ++g) {
            const auto group = m_size_groups.group(g);
            const std::uint64_t size = m_sized.sizes[group.front()];
            analyzing(m_progress, m_groups, group, size, m_progress.reading_done());
            const auto heads = hashed_heads(stretch, m_size_groups.ranges[g]);
            for_each_run(heads, same_digest, [&](std::size_t begin, std::size_t end) {
                std::vector<Hashed> wholes;
                for (std::size_t i = begin; i < end;) {
                    if (heads[i].whole_file) {
                        wholes.push_back(heads[i++]);
                        continue;
                    }
                    const WholeRead& whole = stretch.wholes[next_read++];
                    if (whole.pair()) {
                        // Equal bytes: the group of the two, in collection order, as equal digests give.
                        if (whole.outcome.same) {
                            wholes.push_back(Hashed{{}, whole.first, true});
                            wholes.push_back(Hashed{{}, whole.second, true});
                        }
                        for (int k = 0; k < 2; ++k) {
                            if (whole.outcome.failures[k]) {
                                note_whole_failure(k == 0 ? whole.first : whole.second, *whole.outcome.failures[k]);
                            }
                        }
                        i += 2;
                        continue;
                    }
                    if (whole.digest) {
                        wholes.push_back(Hashed{*whole.digest, whole.first, true});
                    } else {
                        note_whole_failure(whole.first, *whole.outcome.failures[0]);
                    }
                    ++i;
                }
                std::stable_sort(wholes.begin(), wholes.end(),
                                 [](const Hashed& a, const Hashed& b) { return a.digest < b.digest; });
                for_each_run(wholes, same_digest, [&](std::size_t first, std::size_t last) {
                    std::vector<std::size_t> members;
                    for (std::size_t i = first; i < last; ++i) {
                        members.push_back(m_size_groups.by_size[wholes[i].place]);
                    }
                    m_groups.form(members, size, GroupKind::content);
                });
            });
        }
        const auto files = static_cast<double>(stretch.end - stretch.begin);
        m_account.cost.formed += files;
        m_account.left.to_form -= files;
        stretch = Stretch{};
    }

    void note_whole_failure(std::size_t place, const Error& failure) {
        m_whole_failures.emplace_back(m_size_groups.by_size[place], hash_failure_reason(failure));
    }

    const CollectedFiles& m_files;
    const SizedFiles& m_sized;
    const SizeGroups& m_size_groups;
    WorkerPool& m_pool;
    std::vector<ReadingWorker> m_workers;  // one for each thread of the pool
    Progress& m_progress;
    Groups& m_groups;
    ReadingAccount m_account;
    // Whole files that could not be read, with the reason, in the order of
    // forming: they join the skipped list after the heads that could not be.
    std::vector<std::pair<std::size_t, SkipCause>> m_whole_failures;
};

}  // namespace

ScanResult detect_duplicates(const CollectedFiles& files, std::vector<SkippedItem> skipped, Comparison comparison,
                             std::uint64_t min_size, Progress& progress, const ScanSeams& seams,
                             const GroupStage& finish_group) {
    ScanResult result;
    result.skipped_items = std::move(skipped);
    WorkerPool pool(seams.scan_threads);
    const SizedFiles sized = Sizing(files, min_size).run(pool, progress, result.skipped_items);
    const SizeGroups size_groups = find_size_groups(sized);
    Groups groups(files, sized, progress, finish_group);
    progress.begin(Phase::comparing, "Comparing " + std::to_string(size_groups.size()) + " size groups...");
    if (comparison == Comparison::deep) {
        ContentComparison content(files, sized, size_groups, pool, progress, groups);
        content.run(seams, result.skipped_items);
        progress.begin(Phase::grouping, "Sorting the groups...");
    } else {
        compare_names(files, sized, size_groups, groups, progress, seams);
        // The groups so far go out before the pass over every name, which
        // on a large tree takes a while.
        progress.begin(Phase::grouping, "Matching names...");
        groups.flush();
        match_names_only(files, sized, groups);
    }
    groups.flush();
    result.groups = groups.take();
    result.groups_streamed = progress.listening();
    std::stable_sort(result.groups.begin(), result.groups.end(),
                     [](const DuplicateGroup& a, const DuplicateGroup& b) { return a.total_size > b.total_size; });
    progress.send(Phase::grouping, 1, "Done");
    return result;
}

}  // namespace tws::scan
