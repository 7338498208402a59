/*
 * Establishes which other copies of a marked file still count, so that the file may be removed
 * without losing its content. A removal calls present to find the copies, keep_equal to drop those
 * whose content differs, and still_kept once the marked file has been taken off its place. One
 * object serves a whole run: it remembers digests and the changes made by the action itself by
 * path, and relies on either only while the file's status is untouched.
 */
#include "actions/kept_copies.hpp"

#include <algorithm>

namespace tws {

Status refusal_of(ContentMatch match, const ContentRefusals& refusals) {
    switch (match) {
        case ContentMatch::equal:
            return Ok{};
        case ContentMatch::differs:
            return refused(refusals.differs);
        case ContentMatch::unreadable:
            return refused(refusals.unreadable);
        // Leaves the switch for the return below: a changed file gets the same refusal whatever
        // refusals the caller chose.
        case ContentMatch::changed:
            break;
    }
    return refused(Refusal::changed_since_scan);
}

std::vector<KeptEntry> KeptCopies::present(const FileItem& item, const FolderEntry& marked) const {
    std::vector<KeptEntry> kept;
    if (!item.kept_copies) return kept;
    for (const KeptCopy& copy : *item.kept_copies) {
        // Points into the item's own list, which must therefore outlive the returned entries.
        KeptEntry candidate{&copy, {}};
        if (!look_up(copy.path, candidate.entry)) continue;
        const os::FileStatus& status = candidate.entry.status;
        // A path with the marked file's device and inode is that same file under another name,
        // such as a hard link, and does not count as a copy.
        if (status.kind != os::FileKind::regular || same_file(status, marked.status)) continue;
        const auto changed = m_changed_by_action.find(copy.path);
        // A copy the action itself changed no longer fits the scan's stamp, so the status recorded
        // after that change is accepted instead, provided nothing has happened to the file since.
        if (matches(copy.stamp, status) ||
            (changed != m_changed_by_action.end() && untouched(changed->second, status))) {
            kept.push_back(std::move(candidate));
        }
    }
    return kept;
}

// Shortens kept in place: after equal, it holds only copies whose digest was the marked file's.
// The marked file is read first, so if that fails no copy is read.
ContentMatch KeptCopies::keep_equal(const FolderEntry& marked, std::vector<KeptEntry>& kept, const Announce& announce) {
    announce(verifying_label);
    const auto digest = m_hasher.whole(marked.folder.entry_path(marked.name), marked.status);
    if (!digest) {
        return scan::FileHasher::changed_while_read(digest.error()) ? ContentMatch::changed : ContentMatch::unreadable;
    }
    // A copy that cannot be read is dropped like one that differs. Of one equal, one unreadable
    // and one different copy, the first remains and is enough.
    std::erase_if(kept, [&](const KeptEntry& copy) {
        const auto kept_digest = digest_of(copy);
        return !kept_digest || *kept_digest != *digest;
    });
    if (kept.empty()) return ContentMatch::differs;
    // The name must still hold the file that was read, not even touched (an
    // edit that set its time back shows here).
    os::FileStatus now;
    if (!marked.folder.status_of(marked.name, now) || !untouched(now, marked.status)) return ContentMatch::changed;
    return ContentMatch::equal;
}

void KeptCopies::changed_by_action(const std::string& path, const os::FileStatus& before, const os::FileStatus& now) {
    m_changed_by_action[path] = now;
    const auto cached = m_digests.find(path);
    // Carries the digest over to the new status without reading the file again, so this may be
    // called only for a change that leaves the content as it was. A digest cached for some other
    // state keeps its old status and is computed anew when next needed.
    if (cached != m_digests.end() && untouched(cached->second.status, before)) cached->second.status = now;
}

// One untouched copy is enough, and an empty list gives false. Only metadata is read, so the check
// is quick enough for the last moment before a removal is finished.
bool KeptCopies::still_kept(const std::vector<KeptEntry>& kept) {
    return std::any_of(kept.begin(), kept.end(), [](const KeptEntry& copy) {
        os::FileStatus now;
        return copy.entry.folder.status_of(copy.entry.name, now) && untouched(now, copy.entry.status);
    });
}

std::optional<scan::Digest> KeptCopies::digest_of(const KeptEntry& copy) {
    const std::string& path = copy.copy->path;
    const os::FileStatus& status = copy.entry.status;
    const auto cached = m_digests.find(path);
    // The cached answer may be an empty one: a failed read is remembered too and not tried again
    // until the file's status changes.
    if (cached != m_digests.end() && untouched(cached->second.status, status)) return cached->second.digest;
    auto whole = m_hasher.whole(copy.entry.folder.entry_path(copy.entry.name), status);
    const std::optional<scan::Digest> digest = whole ? std::optional(*whole) : std::nullopt;
    m_digests[path] = CachedDigest{status, digest};
    return digest;
}

}  // namespace tws
