#include "actions/file_action.hpp"
#include "actions/kept_copies.hpp"
#include "base/error.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <thread>
#include <utility>

namespace tws {

namespace {

Error os_failure(const Error& error) {
    return Error{"OS Error: " + error.message, error.condition, error.code, error.path};
}

// Some file systems (XFS) give a removed file's blocks back a moment after
// the removal: the figure is read again until it shows the replaced files'
// sizes freed, for this long at most (a file that had other names frees
// nothing, and other programs write meanwhile).
constexpr auto settling_time = std::chrono::seconds(1);
constexpr auto settling_step = std::chrono::milliseconds(10);

// The free space of each file system the action changed: measured before its
// first change there and again at the end, through a folder of it kept open.
class FreedSpace {
public:
    void before_change(const os::Folder& folder, std::uint64_t device) {
        if (m_file_systems.contains(device)) return;
        std::uint64_t bytes = 0;
        FileSystem& measured = m_file_systems[device];
        if (folder.available_space(bytes)) measured.before = bytes;
    }

    // A file of size bytes was replaced: folder, on that file system,
    // measures it at the end.
    void replaced(std::uint64_t device, std::uint64_t size, os::Folder&& folder) {
        FileSystem& measured = m_file_systems[device];
        measured.replaced += size;
        if (!measured.folder) measured.folder = std::move(folder);
    }

    [[nodiscard]] std::uint64_t freed() const {
        std::uint64_t total = 0;
        for (const auto& [device, measured] : m_file_systems) {
            if (!measured.before || !measured.folder) continue;
            const auto deadline = std::chrono::steady_clock::now() + settling_time;
            std::uint64_t after = 0;
            while (measured.folder->available_space(after) && after < *measured.before + measured.replaced &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(settling_step);
            }
            if (after > *measured.before) total += after - *measured.before;
        }
        return total;
    }

private:
    struct FileSystem {
        std::optional<std::uint64_t> before;
        std::uint64_t replaced = 0;
        std::optional<os::Folder> folder;
    };
    std::map<std::uint64_t, FileSystem> m_file_systems;
};

class LinkAction {
public:
    explicit LinkAction(const LinkOptions& options) : m_options(options) {}

    Status replace(const FileItem& item, const Announce& announce) {
        FolderEntry marked;
        if (const Status found = look_up(item.path, marked); !found) return os_failure(found.error());
        remove_leftovers(marked.folder);
        if (const Status admitted = admit(item, marked.status); !admitted) return admitted.error();
        // Protection: a protected marked file is never replaced.
        if (const auto refusal = protection_of(marked.folder, marked.name, item.path)) return refused(*refusal);
        std::vector<KeptEntry> kept;
        if (Status refused = choose_kept_copy(item, marked, announce, kept); !refused) return refused;
        const KeptEntry& target = kept.front();

        m_space.before_change(marked.folder, marked.status.device);
        os::PendingCopy pending;
        os::FileStatus kept_state;
        if (Status made = make_pending(target, marked, pending, kept_state); !made) return made;
        if (Status swapped = swap_in(item.path, marked, pending, target, kept_state); !swapped) return swapped;

        // What a hard link did to the kept copy (a name more, a new status-change
        // time) is this action's own doing: later items and the list accept it.
        os::FileStatus now;
        if (target.entry.folder.status_of(target.entry.name, now) && same_state(now, target.entry.status) &&
            !untouched(now, target.entry.status)) {
            m_kept_copies.changed_by_action(target.copy->path, target.entry.status, now);
            m_restamped[target.copy->path] = now;
        }
        m_space.replaced(marked.status.device, marked.status.size, std::move(marked.folder));
        return Ok{};
    }

    void finish(ActionResult& result) const {
        result.freed = m_space.freed();
        for (const auto& [path, status] : m_restamped) result.restamped.emplace_back(path, stamp_of(status));
    }

private:
    [[nodiscard]] std::optional<Refusal> protection_of(const os::Folder& folder, const std::string& name,
                                                       const std::string& path) const {
        return m_options.protection ? m_options.protection(folder, name, path) : std::nullopt;
    }

    // What an interrupted replacement left in the folder, once per folder.
    void remove_leftovers(const os::Folder& folder) {
        os::FileStatus status;
        if (!folder.status(status) || !m_cleaned.emplace(status.device, status.inode).second) return;
        folder.remove_partial_copies();
    }

    // kept gets the copies that may take the marked file's place, best first;
    // else the refusal.
    Status choose_kept_copy(const FileItem& item, const FolderEntry& marked, const Announce& announce,
                            std::vector<KeptEntry>& kept) {
        if (!item.kept_copies || item.kept_copies->empty()) return refused(Refusal::no_copy_to_link);
        kept = m_kept_copies.present(item, marked);
        if (kept.empty()) return refused(Refusal::link_target_gone);
        std::erase_if(kept, [&](const KeptEntry& copy) { return copy.entry.status.device != marked.status.device; });
        if (kept.empty()) return refused(Refusal::other_file_system);
        if (m_options.mode == LinkMode::hard_link) {
            // Protection: an edit through the marked path would change a
            // protected copy that it shares a file with. A clone may share its
            // storage.
            std::optional<Refusal> refusal;
            std::erase_if(kept, [&](const KeptEntry& copy) {
                auto reason = protection_of(copy.entry.folder, copy.entry.name, copy.copy->path);
                if (!reason) return false;
                refusal = reason;
                return true;
            });
            if (kept.empty() && refusal) {
                return refused(Refusal::link_target_protected,
                               std::string(refusal_text(Refusal::link_target_protected)) + " (" +
                                   std::string(refusal_text(*refusal)) + ")");
            }
        }
        return refusal_of(m_kept_copies.keep_equal(marked, kept, announce),
                          {Refusal::link_content_differs, Refusal::link_content_unreadable});
    }

    // The link or clone under a hidden temporary name beside the marked file;
    // kept_state is the state the kept copy must be in when it takes the
    // marked file's place.
    Status make_pending(const KeptEntry& target, const FolderEntry& marked, os::PendingCopy& pending,
                        os::FileStatus& kept_state) const {
        const bool hard_link = m_options.mode == LinkMode::hard_link;
        const Status made = hard_link
                                ? target.entry.folder.link_file(target.entry.name, marked.folder, pending)
                                : target.entry.folder.clone_file(target.entry.name, target.entry.status, marked.folder,
                                                                 marked.name, marked.status, pending);
        if (!made) return describe(made.error());
        if (!hard_link) {
            // The clone holds what the kept copy held while it was cloned.
            kept_state = target.entry.status;
            if (!still_untouched(target.entry.folder, target.entry.name, kept_state)) {
                return refused(Refusal::link_target_gone);
            }
            return Ok{};
        }
        // The new name must be the kept copy that was read, nothing else
        // (the link itself moved its status-change time).
        if (!marked.folder.status_of(pending.temporary_name(), kept_state) ||
            !same_state(kept_state, target.entry.status)) {
            return refused(Refusal::link_target_gone);
        }
        return Ok{};
    }

    [[nodiscard]] Error describe(const Error& error) const {
        switch (error.condition) {
            case ErrorCondition::other_file_system:
                return refused(Refusal::other_file_system);
            case ErrorCondition::too_many_links:
                return refused(Refusal::too_many_links);
            case ErrorCondition::not_supported:
                return refused(m_options.mode == LinkMode::clone ? Refusal::no_clones : Refusal::no_hard_links);
            case ErrorCondition::changed_meanwhile:
                return refused(Refusal::changed_since_scan);
            default:
                return os_failure(error);
        }
    }

    static bool still_untouched(const os::Folder& folder, const std::string& name, const os::FileStatus& seen) {
        os::FileStatus now;
        return folder.status_of(name, now) && untouched(now, seen);
    }

    // Puts the pending file in the marked file's place, in one step, once
    // both files proved as they were; the marked file goes only once it is
    // off its name and proved to be the file checked.
    static Status swap_in(const std::string& path, const FolderEntry& marked, os::PendingCopy& pending,
                          const KeptEntry& target, const os::FileStatus& kept_state) {
        if (!still_untouched(marked.folder, marked.name, marked.status)) {
            return refused(Refusal::changed_since_scan);
        }
        if (!still_untouched(target.entry.folder, target.entry.name, kept_state)) {
            return refused(Refusal::link_target_gone);
        }
        const std::string temporary = pending.temporary_name();
        // What the temporary holds now, the link or clone: after a swap back
        // it is removed only while it still is.
        os::FileStatus placed;
        if (const Status read = marked.folder.status_of(temporary, placed); !read) return os_failure(read.error());
        const Status exchanged = marked.folder.exchange(temporary, marked.name);
        if (!exchanged) {
            if (!exchanged.error().is(ErrorCondition::not_supported)) return os_failure(exchanged.error());
            // Only a rename over the marked file is left: nothing can be
            // checked after it, so it comes right after the checks.
            const Status replaced = marked.folder.replace(temporary, marked.name);
            if (!replaced) return os_failure(replaced.error());
            pending.disown();
            return Ok{};
        }
        // The temporary name now holds what the marked name held.
        pending.disown();
        if (!still_there(marked.folder, temporary, marked.status)) {
            // Saved over at that moment: the newer file goes back.
            if (marked.folder.exchange(temporary, marked.name)) {
                // Swapped again meanwhile: whatever is there now is not ours to remove.
                if (!still_there(marked.folder, temporary, placed)) {
                    return put_back(marked.folder, temporary, marked, path, refused(Refusal::changed_since_scan));
                }
                (void)marked.folder.remove(temporary);
                return refused(Refusal::changed_since_scan);
            }
            return put_back(marked.folder, temporary, marked, path, refused(Refusal::changed_since_scan));
        }
        if (const Status removed = marked.folder.remove(temporary); !removed) {
            return Error{std::string(old_file_not_removed_message) + removed.error().message};
        }
        return Ok{};
    }

    const LinkOptions& m_options;
    KeptCopies m_kept_copies;
    FreedSpace m_space;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_cleaned;
    std::map<std::string, os::FileStatus> m_restamped;
};

}  // namespace

ActionResult link_files(const std::vector<FileItem>& files, EventSink& events, std::atomic<bool>& cancel,
                        const LinkOptions& options) {
    cancel.store(false);
    LinkAction action(options);
    const std::string_view label =
        options.mode == LinkMode::hard_link ? "Replacing with Hard Links..." : "Replacing with Clones...";
    ActionResult result =
        run_file_action(label, files, events, cancel,
                        [&](const FileItem& item, const Announce& announce) { return action.replace(item, announce); });
    action.finish(result);
    return result;
}

}  // namespace tws
