#include "actions/file_action.hpp"
#include "core/error.hpp"
#include "core/path_text.hpp"
#include "os/trash.hpp"
#include "scan/sha256.hpp"

#include <map>

namespace tws {

namespace {

// The content check of the removals: a file goes only when its digest equals
// a kept copy's. Every file is read through its opened folder without
// following a link, and the hasher confirms after reading that the open file
// is still the one looked at. Each kept copy is read once per action; again
// only when the copy itself changed meanwhile.
class ContentCheck {
public:
    // nullopt when the file may go, else the failure message. On success the
    // name still holds the file that was read.
    std::optional<std::string> verify(const FolderEntry& marked, const std::vector<KeptCopy>& kept) {
        std::vector<std::pair<const std::string*, FolderEntry>> candidates;
        for (const KeptCopy& copy : kept) {
            FolderEntry entry;
            if (usable_copy(copy, marked.status, entry)) candidates.emplace_back(&copy.path, std::move(entry));
        }
        if (candidates.empty()) return std::string(content_differs_message);

        const auto digest = m_hasher.whole(marked.folder.entry_path(marked.name), marked.status);
        if (!digest) {
            return std::string(m_hasher.last_failure().changed ? changed_since_scan_message
                                                               : unreadable_content_message);
        }
        bool equal = false;
        for (std::size_t index = 0; index < candidates.size() && !equal; ++index) {
            const auto& [path, entry] = candidates[index];
            const auto kept_digest = digest_of(*path, entry);
            equal = kept_digest && *kept_digest == *digest;
        }
        if (!equal) return std::string(content_differs_message);

        // Reading took time: the name must still hold the file that was read.
        os::FileStatus now;
        if (!marked.folder.status_of(marked.name, now) || !same_state(now, marked.status)) {
            return std::string(changed_since_scan_message);
        }
        return std::nullopt;
    }

private:
    struct CachedDigest {
        os::FileStatus status;
        std::optional<scan::Digest> digest;
    };

    // A kept copy counts when it is a regular file (not a link), another file
    // than the marked one, and unchanged against its own stamp.
    static bool usable_copy(const KeptCopy& copy, const os::FileStatus& marked, FolderEntry& entry) {
        return look_up(copy.path, entry) && entry.status.kind == os::FileKind::regular &&
               !same_file(entry.status, marked) && matches(copy.stamp, entry.status);
    }

    std::optional<scan::Digest> digest_of(const std::string& path, const FolderEntry& entry) {
        const auto cached = m_digests.find(path);
        if (cached != m_digests.end() && same_state(cached->second.status, entry.status)) {
            return cached->second.digest;
        }
        auto digest = m_hasher.whole(entry.folder.entry_path(entry.name), entry.status);
        m_digests[path] = CachedDigest{entry.status, digest};
        return digest;
    }

    scan::FileHasher m_hasher;
    std::map<std::string, CachedDigest> m_digests;
};

// The steps both removals share: look-up, stamp, content; then remove.
// describe renders a failed lookup in the action's own words.
ActionResult run_removal(
    std::string_view label, const std::vector<FileItem>& files, EventSink& events, std::atomic<bool>& cancel,
    const std::function<std::string(const Error&, const std::string&)>& describe,
    const std::function<std::optional<std::string>(const FolderEntry&, const std::string&)>& remove) {
    ContentCheck content;
    return run_file_action(label, files, events, cancel,
                           [&](const FileItem& item, const Announce& announce) -> std::optional<std::string> {
                               FolderEntry entry;
                               if (const Status found = look_up(item.path, entry); !found) {
                                   return describe(found.error(), item.path);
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
        [](const Error& error, const std::string& path) {
            return "Failed to move to trash: " + error_at(error, path_text(path)).message;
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
        [](const Error& error, const std::string&) { return "OS Error: " + error.message; },
        [](const FolderEntry& entry, const std::string&) -> std::optional<std::string> {
            const Status removed = entry.folder.remove(entry.name);
            if (removed) return std::nullopt;
            return "OS Error: " + removed.error().message;
        });
}

}  // namespace tws
