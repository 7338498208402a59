#include "actions/file_action.hpp"
#include "core/error.hpp"
#include "core/path_text.hpp"
#include "os/trash.hpp"
#include "scan/sha256.hpp"

#include <map>

namespace tws {

namespace {

bool same_state(const os::EntryStatus& a, const os::EntryStatus& b) {
    return a.kind == b.kind && a.same_file(b) && a.size == b.size && a.modified == b.modified;
}

// The content check of the removals: a file goes only when its digest equals
// a kept copy's. Each kept copy is read once per action; its digest is read
// again only when the copy itself changed meanwhile.
class ContentCheck {
public:
    // nullopt when the file may go, else the failure message. On success the
    // entry under entry.name is still the file that was read.
    std::optional<std::string> verify(const FolderEntry& entry, const std::vector<KeptCopy>& kept) {
        std::vector<std::pair<const std::string*, os::PinnedEntry>> candidates;
        for (const KeptCopy& copy : kept) {
            if (auto pinned = usable_copy(copy, entry.status)) candidates.emplace_back(&copy.path, std::move(*pinned));
        }
        if (candidates.empty()) return std::string(content_differs_message);

        os::PinnedEntry marked;
        if (marked.open(entry.folder, entry.name) != 0 || !same_state(marked.status(), entry.status)) {
            return std::string(changed_since_scan_message);
        }
        const auto digest = m_hasher.whole(marked.reading_path());
        if (!digest) return std::string(unreadable_content_message);

        bool equal = false;
        for (std::size_t index = 0; index < candidates.size() && !equal; ++index) {
            const auto& [path, pinned] = candidates[index];
            const auto kept_digest = digest_of(*path, pinned);
            equal = kept_digest && *kept_digest == *digest;
        }
        if (!equal) return std::string(content_differs_message);

        // Reading took time: the name must still hold the file that was read.
        os::EntryStatus now;
        if (entry.folder.status_of(entry.name, now) != 0 || !same_state(now, marked.status())) {
            return std::string(changed_since_scan_message);
        }
        return std::nullopt;
    }

private:
    struct CachedDigest {
        os::EntryStatus status;
        std::optional<scan::Digest> digest;
    };

    // A kept copy counts when it is a regular file (not a link), another file
    // than the marked one, and unchanged against its own stamp.
    static std::optional<os::PinnedEntry> usable_copy(const KeptCopy& copy, const os::EntryStatus& marked) {
        FolderEntry kept;
        if (look_up(copy.path, kept) != 0) return std::nullopt;
        if (kept.status.kind != os::EntryKind::regular || kept.status.same_file(marked) ||
            !matches(copy.stamp, kept.status)) {
            return std::nullopt;
        }
        os::PinnedEntry pinned;
        if (pinned.open(kept.folder, kept.name) != 0 || !same_state(pinned.status(), kept.status)) {
            return std::nullopt;
        }
        return pinned;
    }

    std::optional<scan::Digest> digest_of(const std::string& path, const os::PinnedEntry& pinned) {
        const auto cached = m_digests.find(path);
        if (cached != m_digests.end() && same_state(cached->second.status, pinned.status())) {
            return cached->second.digest;
        }
        auto digest = m_hasher.whole(pinned.reading_path());
        m_digests[path] = CachedDigest{pinned.status(), digest};
        return digest;
    }

    scan::FileHasher m_hasher;
    std::map<std::string, CachedDigest> m_digests;
};

// The steps both removals share: look-up, stamp, content; then remove.
// describe renders a failure errno in the action's own words.
ActionResult run_removal(
    std::string_view label, const std::vector<FileItem>& files, EventSink& events, std::atomic<bool>& cancel,
    const std::function<std::string(int, const std::string&)>& describe,
    const std::function<std::optional<std::string>(const FolderEntry&, const std::string&)>& remove) {
    ContentCheck content;
    return run_file_action(label, files, events, cancel,
                           [&](const FileItem& item, const Announce& announce) -> std::optional<std::string> {
                               FolderEntry entry;
                               if (const int error = look_up(item.path, entry); error != 0) {
                                   return describe(error, item.path);
                               }
                               if (!matches(item.stamp, entry.status)) return std::string(changed_since_scan_message);
                               if (item.kept_copies) {
                                   announce(verifying_label);
                                   if (auto failure = content.verify(entry, *item.kept_copies)) return failure;
                               }
                               return remove(entry, item.path);
                           });
}

}  // namespace

ActionResult delete_files(const std::vector<FileItem>& files, EventSink& events, std::atomic<bool>& cancel) {
    cancel.store(false);
    return run_removal(
        "Moving to Trash...", files, events, cancel,
        [](int error, const std::string& path) {
            return "Failed to move to trash: " + os_error(error, path_text(path)).message;
        },
        [](const FolderEntry& entry, const std::string& path) -> std::optional<std::string> {
            const Status trashed = os::move_to_trash(entry.folder, entry.name, path);
            if (trashed) return std::nullopt;
            return "Failed to move to trash: " + trashed.error().message;
        });
}

ActionResult permanently_delete_files(const std::vector<FileItem>& files, EventSink& events,
                                      std::atomic<bool>& cancel) {
    cancel.store(false);
    return run_removal(
        "Permanently Deleting...", files, events, cancel,
        [](int error, const std::string&) { return "OS Error: " + os_error_text(error); },
        [](const FolderEntry& entry, const std::string&) -> std::optional<std::string> {
            const int error = entry.folder.remove(entry.name);
            if (error == 0) return std::nullopt;
            return "OS Error: " + os_error_text(error);
        });
}

}  // namespace tws
