#include "scan/detect.hpp"

#include "core/path_text.hpp"
#include "os/file_status.hpp"
#include "scan/sha256.hpp"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <span>

namespace tws::scan {

DuplicateFile describe_file(std::string_view path, const os::FileStatus& status) {
    const std::uint64_t size = status.size;
    DuplicateFile file;
    file.id = path;
    const std::string_view name = file_name(path);
    file.name = name;
    file.path = parent_path(path);
    file.full_path = path;
    file.size = size;
    file.formatted_size = format_size(size);
    const Extension extension = file_extension(name);
    if (extension.present) {
        file.extension = upper_case(extension.text);
    }
    file.modified = os::modification_seconds(status);
    file.file_id = os::file_id_text(status);
    return file;
}

namespace {

constexpr std::size_t batch_size = 10;

struct GroupKind {
    const char* match_percentage;
    const char* comparison_method;
};
constexpr GroupKind content_match{"100%", "Byte-by-Byte (SHA-256)"};
constexpr GroupKind size_and_name_match{"Potentially 90%", "Size & Name Meta Match"};
constexpr GroupKind name_only_match{"Potentially 75%", "Name-Only Match"};

// Sizes can be stated by sparse files far beyond any disk; never wrap.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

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

// What sizing saw of one file, kept until the records are built.
struct Identity {
    std::uint64_t device;
    std::uint64_t inode;
    std::size_t index;
    std::int64_t modified_seconds;
    std::uint32_t modified_nanoseconds;
    auto operator<=>(const Identity&) const = default;  // NOLINT(modernize-use-nullptr): false positive on <=>
};

class Detector {
public:
    Detector(const CollectedFiles& files, std::vector<SkippedItem> skipped, Comparison comparison, Progress& progress)
        : m_files(files), m_comparison(comparison), m_progress(progress) {
        m_result.skipped_items = std::move(skipped);
    }

    ScanResult run() {
        const auto size_groups = [this] {
            std::vector<Identity> identities = size_files();
            auto groups = find_size_groups();
            keep_stamps(identities, groups);
            return groups;
        }();
        for (std::size_t g = 0; g < size_groups.size(); ++g) {
            const auto group = std::span(m_by_size).subspan(size_groups[g].first,
                                                            size_groups[g].second - size_groups[g].first);
            const std::uint64_t size = m_sizes[group.front()];
            if (m_progress.due()) {
                m_progress.send(40 + 50 * (static_cast<double>(g) / static_cast<double>(size_groups.size())),
                                "Analyzing " + std::to_string(group.size()) + " files of size " + format_size(size));
                flush();
                m_progress.restart_timer();
            }
            if (m_comparison == Comparison::deep) {
                compare_content(group, size);
            } else {
                compare_names(group, size);
            }
        }
        if (m_comparison == Comparison::quick) {
            match_names_only();
        }
        flush();
        std::stable_sort(m_result.groups.begin(), m_result.groups.end(),
                         [](const DuplicateGroup& a, const DuplicateGroup& b) { return a.total_size > b.total_size; });
        m_progress.send(100, "Done");
        return std::move(m_result);
    }

private:
    FileHasher& hasher() {
        if (!m_hasher) {
            m_hasher.emplace();
        }
        return *m_hasher;
    }

    std::string path(std::size_t index) const { return std::string(m_files[index]); }
    void skip(std::size_t index, std::string reason) {
        m_result.skipped_items.push_back(SkippedItem{path_text(m_files[index]), std::move(reason)});
    }

    std::string hash_failure_reason() {
        const FileHasher::Failure& failure = hasher().last_failure();
        if (failure.changed) {
            return std::string(skip_reason::read_error) + ": it changed while it was compared";
        }
        if (failure.error == ELOOP) {
            return std::string(skip_reason::symbolic_link);  // a link swapped in after sizing
        }
        return skip_reason_for_error(failure.error);
    }

    std::vector<Identity> size_files() {
        const std::size_t n = m_files.size();
        m_sizes.assign(n, 0);
        m_grouped.assign(n, false);
        std::vector<Identity> identities;
        identities.reserve(n);
        os::SiblingStatus status_reader;
        for (std::size_t k = 0; k < n; ++k) {
            const std::string_view file = m_files[k];
            if (m_progress.due()) {
                m_progress.send(10 + 30 * (static_cast<double>(k) / static_cast<double>(n)), path_text(file_name(file)));
                m_progress.restart_timer();
            }
            // A name that cannot be written exactly could lead an action to another file.
            if (!is_valid_utf8(file)) {
                skip(k, std::string(skip_reason::invalid_name));
                continue;
            }
            // Collection took no link; one here was swapped in since and is not followed.
            const auto status = status_reader.status_of(file);
            if (!status) {
                skip(k, skip_reason_for_error(errno));
                continue;
            }
            if (status->kind != os::FileKind::regular) {
                skip(k, std::string(status->kind == os::FileKind::link ? skip_reason::symbolic_link
                                                                       : skip_reason::vanished));
                continue;
            }
            m_sizes[k] = status->size;
            identities.push_back(
                Identity{status->device, status->inode, k, status->modified_seconds, status->modified_nanoseconds});
        }
        // One file reached by several paths (overlapping roots, hard links)
        // would be its own duplicate: the first path met stands for it.
        std::sort(identities.begin(), identities.end());
        for (std::size_t i = 1; i < identities.size(); ++i) {
            if (identities[i].device == identities[i - 1].device && identities[i].inode == identities[i - 1].inode) {
                m_sizes[identities[i].index] = 0;
            }
        }
        return identities;
    }

    // Keeps what sizing saw only of the files that can end in a group: those
    // of a size group and, in the quick scan, those whose name another file
    // shares. The records carry it, so that an action later finds the file
    // as it was compared.
    void keep_stamps(const std::vector<Identity>& identities,
                     const std::vector<std::pair<std::size_t, std::size_t>>& size_groups) {
        std::vector<bool> needed(m_sizes.size(), false);
        for (const auto& [begin, end] : size_groups) {
            for (std::size_t i = begin; i < end; ++i) {
                needed[m_by_size[i]] = true;
            }
        }
        if (m_comparison == Comparison::quick) {
            // By a hash of the name: sorting numbers is much cheaper than
            // sorting names, and a rare collision only keeps a stamp too many.
            std::vector<std::pair<std::size_t, std::size_t>> names;
            const std::hash<std::string_view> hash;
            for (std::size_t k = 0; k < m_sizes.size(); ++k) {
                if (m_sizes[k] != 0) {
                    names.emplace_back(hash(file_name(m_files[k])), k);
                }
            }
            std::sort(names.begin(), names.end());
            for_each_run(
                names, [](const auto& a, const auto& b) { return a.first == b.first; },
                [&](std::size_t begin, std::size_t end) {
                    for (std::size_t i = begin; i < end; ++i) {
                        needed[names[i].second] = true;
                    }
                });
        }
        const auto kept = [&](const Identity& identity) {
            return needed[identity.index] && m_sizes[identity.index] != 0;
        };
        m_stamps.reserve(static_cast<std::size_t>(std::count_if(identities.begin(), identities.end(), kept)));
        std::copy_if(identities.begin(), identities.end(), std::back_inserter(m_stamps), kept);
        std::sort(m_stamps.begin(), m_stamps.end(),
                  [](const Identity& a, const Identity& b) { return a.index < b.index; });
    }

    // Precondition: keep_stamps kept the file.
    os::FileStatus stamp(std::size_t index) const {
        const auto found =
            std::lower_bound(m_stamps.begin(), m_stamps.end(), index,
                             [](const Identity& kept, std::size_t wanted) { return kept.index < wanted; });
        os::FileStatus status;
        status.kind = os::FileKind::regular;
        status.device = found->device;
        status.inode = found->inode;
        status.size = m_sizes[index];
        status.modified_seconds = found->modified_seconds;
        status.modified_nanoseconds = found->modified_nanoseconds;
        return status;
    }

    // Sizes shared by two or more files, largest size first; each a range of m_by_size.
    std::vector<std::pair<std::size_t, std::size_t>> find_size_groups() {
        for (std::size_t k = 0; k < m_sizes.size(); ++k) {
            if (m_sizes[k] != 0) {
                m_by_size.push_back(k);
            }
        }
        std::sort(m_by_size.begin(), m_by_size.end(), [this](std::size_t a, std::size_t b) {
            return m_sizes[a] != m_sizes[b] ? m_sizes[a] > m_sizes[b] : a < b;
        });
        std::vector<std::pair<std::size_t, std::size_t>> groups;
        for_each_run(
            m_by_size, [this](std::size_t a, std::size_t b) { return m_sizes[a] == m_sizes[b]; },
            [&](std::size_t begin, std::size_t end) { groups.emplace_back(begin, end); });
        return groups;
    }

    void compare_content(std::span<const std::size_t> group, std::uint64_t size) {
        struct Hashed {
            Digest digest;
            std::size_t index;
            bool whole_file;
        };
        std::vector<Hashed> heads;
        heads.reserve(group.size());
        for (const std::size_t index : group) {
            if (const auto head = hasher().head(path(index), stamp(index))) {
                heads.push_back(Hashed{head->digest, index, head->whole_file});
            } else {
                skip(index, hash_failure_reason());
            }
        }
        const auto by_digest = [](const Hashed& a, const Hashed& b) { return a.digest < b.digest; };
        const auto same_digest = [](const Hashed& a, const Hashed& b) { return a.digest == b.digest; };
        std::stable_sort(heads.begin(), heads.end(), by_digest);
        for_each_run(heads, same_digest, [&](std::size_t begin, std::size_t end) {
            std::vector<Hashed> wholes;
            for (std::size_t i = begin; i < end; ++i) {
                // A head that met the end of the file already is the whole file's digest.
                if (heads[i].whole_file) {
                    wholes.push_back(heads[i]);
                } else if (const auto digest = hasher().whole(path(heads[i].index), stamp(heads[i].index))) {
                    wholes.push_back(Hashed{*digest, heads[i].index, true});
                } else {
                    skip(heads[i].index, hash_failure_reason());
                }
            }
            std::stable_sort(wholes.begin(), wholes.end(), by_digest);
            for_each_run(wholes, same_digest, [&](std::size_t first, std::size_t last) {
                std::vector<std::size_t> members;
                for (std::size_t i = first; i < last; ++i) {
                    members.push_back(wholes[i].index);
                }
                form_group(members, size, content_match);
            });
        });
    }

    void compare_names(std::span<const std::size_t> group, std::uint64_t size) {
        std::vector<std::pair<std::string_view, std::size_t>> names;
        names.reserve(group.size());
        for (const std::size_t index : group) {
            names.emplace_back(file_name(m_files[index]), index);
        }
        std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for_each_run(
            names, [](const auto& a, const auto& b) { return a.first == b.first; },
            [&](std::size_t begin, std::size_t end) {
                std::vector<std::size_t> members;
                for (std::size_t i = begin; i < end; ++i) {
                    members.push_back(names[i].second);
                }
                form_group(members, size, size_and_name_match);
            });
    }

    // Files of equal name that no group holds yet, whatever their size.
    void match_names_only() {
        std::vector<std::pair<std::string_view, std::size_t>> names;
        for (std::size_t k = 0; k < m_sizes.size(); ++k) {
            if (m_sizes[k] != 0 && !m_grouped[k]) {
                names.emplace_back(file_name(m_files[k]), k);
            }
        }
        std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for_each_run(
            names, [](const auto& a, const auto& b) { return a.first == b.first; },
            [&](std::size_t begin, std::size_t end) {
                DuplicateGroup group = new_group(names[begin].first, end - begin, name_only_match);
                std::uint64_t sum = 0;
                std::uint64_t largest = 0;
                for (std::size_t i = begin; i < end; ++i) {
                    const std::uint64_t size = m_sizes[names[i].second];
                    group.files.push_back(describe_file(m_files[names[i].second], stamp(names[i].second)));
                    sum = saturating_add(sum, size);
                    largest = std::max(largest, size);
                }
                group.total_size = sum - largest;
                group.formatted_total_size = format_size(group.total_size);
                m_result.groups.push_back(std::move(group));
            });
    }

    DuplicateGroup new_group(std::string_view name, std::size_t count, const GroupKind& kind) {
        DuplicateGroup group;
        group.id = std::to_string(m_next_id++);
        group.group_name = name;
        group.size_matches = std::to_string(count) + " ITEMS";
        group.match_percentage = kind.match_percentage;
        group.comparison_method = kind.comparison_method;
        return group;
    }

    void form_group(const std::vector<std::size_t>& members, std::uint64_t size, const GroupKind& kind) {
        DuplicateGroup group = new_group(file_name(m_files[members.front()]), members.size(), kind);
        group.files.reserve(members.size());
        for (const std::size_t index : members) {
            group.files.push_back(describe_file(m_files[index], stamp(index)));
            m_grouped[index] = true;
        }
        const std::uint64_t copies = members.size() - 1;
        group.total_size = size > std::numeric_limits<std::uint64_t>::max() / copies
                               ? std::numeric_limits<std::uint64_t>::max()
                               : size * copies;
        group.formatted_total_size = format_size(group.total_size);
        m_result.groups.push_back(std::move(group));
    }

    // Sends the groups formed since the last flush, ten to a batch.
    void flush() {
        auto& groups = m_result.groups;
        if (!m_progress.listening()) {
            m_flushed = groups.size();
        }
        while (m_flushed < groups.size()) {
            const std::size_t end = std::min(groups.size(), m_flushed + batch_size);
            Json batch = Json::array();
            for (std::size_t i = m_flushed; i < end; ++i) {
                batch.push_back(groups[i]);
            }
            m_progress.events().emit("duplicates-batch", batch);
            m_flushed = end;
        }
    }

    const CollectedFiles& m_files;
    Comparison m_comparison;
    Progress& m_progress;
    std::optional<FileHasher> m_hasher;  // made on first use: a quick scan opens no file
    std::vector<std::uint64_t> m_sizes;  // 0: not taking part (empty, skipped, a repeated path)
    std::vector<std::size_t> m_by_size;
    std::vector<Identity> m_stamps;  // by index; see keep_stamps
    std::vector<bool> m_grouped;
    ScanResult m_result;
    std::size_t m_flushed = 0;
    std::uint64_t m_next_id = 1;
};

}  // namespace

ScanResult detect_duplicates(const CollectedFiles& files, std::vector<SkippedItem> skipped, Comparison comparison,
                             Progress& progress) {
    return Detector(files, std::move(skipped), comparison, progress).run();
}

}  // namespace tws::scan
