#pragma once
// The scan's records and their JSON form. Keys are written in a fixed order.

#include "core/event_sink.hpp"
#include "os/protected_locations.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tws {

// "quick" compares names and sizes, "deep" the content.
enum class ScanType : unsigned char { quick, deep };
// "all" walks every level of a folder root, "top" only its direct entries.
enum class ScanDepth : unsigned char { all, top };

// The value of its exact (case-sensitive) text; nullopt for any other text.
std::optional<ScanType> scan_type_named(std::string_view text);
std::optional<ScanDepth> scan_depth_named(std::string_view text);

struct ScanRequest {
    std::vector<std::string> paths;
    ScanType scan_type = ScanType::quick;
    ScanDepth scan_depth = ScanDepth::all;
    std::vector<std::string> allowed_extensions;
    // Files smaller than this are left out (0: none).
    std::uint64_t min_size = 0;
    // Folders not walked, at any depth, nor scanned when given as a root or
    // holding one. Matched as whole paths after normalisation (absolute, no
    // ".", ".." or repeated slashes).
    std::vector<std::string> excluded_paths;
    // Entries whose name starts with "." are neither collected nor walked;
    // a root given as such is still used.
    bool skip_hidden = false;
    // The answer leaves out the groups already sent in batches and lists
    // every group's id in the final order instead ("group_order").
    bool omit_streamed = false;
    // Folders the person protects: their files are shown but never offered
    // for removal (os/protected_locations.hpp has the other rules).
    std::vector<std::string> protected_paths;
};

// A scan's answer can hold a record for each of a million files: only the
// path and what was seen of the file are kept, the rest of the record is
// derived from them.
struct DuplicateFile {
    std::string full_path;
    std::uint64_t size = 0;
    double modified = 0;        // os::modification_seconds of the file as the scan saw it
    double status_changed = 0;  // os::status_change_seconds, likewise
    std::uint64_t device = 0;   // the identity the scan saw
    std::uint64_t inode = 0;
    // Why no action may touch it; none for a file that may go.
    os::Protection protection = os::Protection::none;

    [[nodiscard]] const std::string& id() const { return full_path; }
    [[nodiscard]] std::string_view name() const;
    [[nodiscard]] std::string_view path() const;  // the folder
    [[nodiscard]] std::string formatted_size() const;
    [[nodiscard]] std::string extension() const;  // upper case, without the dot; empty when there is none
    [[nodiscard]] std::string file_id() const;    // os::file_id_text
};

// How a group's files were found alike: equal by content, by their sizes
// and names, or by their names only (files of a quick scan whose sizes
// differ).
enum class GroupKind : unsigned char { content, size_and_name, name_only };

// The group's "kind_code", and the words of its "comparison_method" and
// "match_percentage".
std::string_view group_kind_code(GroupKind kind);
std::string_view comparison_method(GroupKind kind);
std::string_view match_percentage(GroupKind kind);

struct DuplicateGroup {
    std::string id;
    std::string group_name;
    std::string size_matches;
    GroupKind kind = GroupKind::content;
    std::uint64_t total_size = 0;
    std::string formatted_total_size;
    std::vector<DuplicateFile> files;
};

// The counters only grow during a scan. bytes_to_hash is what a deep scan
// may have to read (the files that share their size with another); it grows
// as the sizes are known. bytes_hashed is how much of it is dealt with: read,
// or found not to need reading, so it ends equal to bytes_to_hash.
// files_to_open and files_opened count a deep scan's openings of files in
// the same way: what it may have to open (each file's head, and the whole of
// each file longer than its head) and how much of that is dealt with.
// seconds_left is the scan's estimate of the time its reading still takes;
// none until there is enough to go by.
struct ScanProgress {
    double progress = 0;
    std::string current_file;
    std::uint64_t files_found = 0;
    std::uint64_t bytes_to_hash = 0;
    std::uint64_t bytes_hashed = 0;
    std::uint64_t files_to_open = 0;
    std::uint64_t files_opened = 0;
    std::optional<double> seconds_left;
};

// Why the scan left a path out.
enum class SkipReason : unsigned char {
    permission_denied,
    invalid_name,
    vanished,
    read_error,
    trash_folder,
    symbolic_link
};

// The reason's "reason_code", and its words: a short lower-case text.
std::string_view skip_reason_code(SkipReason reason);
std::string_view skip_reason_words(SkipReason reason);

// A reason, with detail at times ("read error: Input/output error").
struct SkipCause {
    SkipReason reason = SkipReason::read_error;
    std::string detail;  // empty for none

    SkipCause(SkipReason why, std::string more = {})  // NOLINT(google-explicit-constructor)
        : reason(why), detail(std::move(more)) {}
};

// The cause of an operating-system failure (an errno value).
SkipCause skip_cause_for_error(int error);

// A path the scan had to leave out, and why: "reason" is the reason's words,
// then ": " and the detail when there is one; "reason_code" the reason.
struct SkippedItem {
    std::string path;  // path text
    SkipCause cause;

    [[nodiscard]] std::string reason() const;
};

// Its JSON has the skipped items twice: "skipped_files", the paths alone, and
// after it "skipped_items", the paths with their reasons, in the same order.
struct ScanResult {
    std::vector<DuplicateGroup> groups;
    std::vector<SkippedItem> skipped_items;
    // Every group went out in a "duplicates-batch" event before the answer.
    bool groups_streamed = false;
};

// Whether the group's files were compared by content (rather than by their
// names and sizes).
inline bool content_compared(const DuplicateGroup& group) { return group.kind == GroupKind::content; }

void to_json(Json& json, const DuplicateFile& file);
void to_json(Json& json, const DuplicateGroup& group);
void to_json(Json& json, const ScanProgress& progress);
void to_json(Json& json, const SkippedItem& item);
void to_json(Json& json, const ScanResult& result);

// The answer of a scan without the groups that went out in batches: the
// skipped items as in the full answer, "groups" holding only the groups not
// streamed, then "group_order", the ids of all the groups in the final order.
Json answer_without_streamed(const ScanResult& result);

// "0 Bytes", "1.50 KB", "16.00 EB": two decimals, units in steps of 1024.
std::string format_size(std::uint64_t bytes);

}  // namespace tws
