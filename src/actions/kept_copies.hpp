#pragma once
// The copies of a group that stay while an action takes away, or replaces,
// one of its files: which of them still count, and whether their content
// equals that file's.

#include "actions/file_action.hpp"
#include "scan/sha256.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tws {

// A kept copy that counts, looked up through its own folder.
struct KeptEntry {
    const KeptCopy* copy = nullptr;
    FolderEntry entry;
};

// What comparing contents found.
enum class ContentMatch : unsigned char {
    equal,       // some kept copies hold the same content
    differs,     // none does
    unreadable,  // the marked file could not be read
    changed,     // the marked file changed while it was read
};

// An action's refusals for what comparing found.
struct ContentRefusals {
    Refusal differs;
    Refusal unreadable;
};

// Ok when the content is equal; else the action's refusal
// (changed_since_scan_message for a file that changed while it was read).
Status refusal_of(ContentMatch match, const ContentRefusals& refusals);

// Every file is read through its opened folder without following a link,
// and the hasher confirms after reading that the open file is still the one
// looked at. Each kept copy is read once per action; again only when the
// copy itself changed meanwhile.
class KeptCopies {
public:
    // The item's kept copies that count at this moment, in the item's order:
    // regular files, other files than the marked one, unchanged against
    // their own stamps (or against the state this action left them in).
    std::vector<KeptEntry> present(const FileItem& item, const FolderEntry& marked) const;

    // Keeps in kept only the copies whose SHA-256 equals the marked file's,
    // after an action-progress event labelled verifying_label. Reading took
    // time: the marked file must then still be untouched (changed otherwise).
    ContentMatch keep_equal(const FolderEntry& marked, std::vector<KeptEntry>& kept, const Announce& announce);

    // The action itself changed the copy at path (a new name moves its
    // status-change time), not its content: from now its state is now.
    void changed_by_action(const std::string& path, const os::FileStatus& before, const os::FileStatus& now);

    // Once the marked file is out of its place: whether a copy that counted
    // is still there, untouched.
    static bool still_kept(const std::vector<KeptEntry>& kept);

private:
    struct CachedDigest {
        os::FileStatus status;
        std::optional<scan::Digest> digest;
    };

    std::optional<scan::Digest> digest_of(const KeptEntry& copy);

    // Each path goes through its own folder's descriptor: no folder handle
    // is shared between paths, whose descriptor numbers the system reuses.
    scan::FileHasher m_hasher{scan::FolderHandles::none};
    std::map<std::string, CachedDigest> m_digests;
    std::map<std::string, os::FileStatus> m_changed_by_action;
};

}  // namespace tws
