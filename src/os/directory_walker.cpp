/*
 * Walks a folder tree with a stack of frames in place of recursion. Each turn of the loop in run
 * takes one entry from the top frame, or pops the frame when it has none left. A folder to be
 * entered gets a frame on top, so its content comes before the rest of its parent's. The steps
 * share m_path, one buffer cut back and extended in place that the visitor's views point into, and
 * m_open, which is held to the limit by reading the frame nearest the root into memory.
 */
#include "os/directory_walker.hpp"
#include "core/system.hpp"
#include "os/directory_listing.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tws::os {

namespace {

struct BufferedEntry {
    std::string name;
    ListedKind kind = ListedKind::unknown;
};

// One folder being walked: open, or (when too many are open) its remaining
// entries read into memory and the folder closed.
struct Frame {
    FolderListing listing;
    std::vector<BufferedEntry> buffered;
    std::size_t next_buffered = 0;
    std::size_t path_length = 0;  // this folder's path is m_path[0, path_length)
    bool needs_separator = true;  // false when the folder's path ends in one (a root such as "/")
    std::size_t depth = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

class Walker {
public:
    Walker(const WalkOptions& options, WalkVisitor& visitor) : m_options(options), m_visitor(visitor) {}
    ~Walker() {
        // Frames are still here when the visitor ended the walk early.
        while (!m_frames.empty()) {
            pop();
        }
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    void run(const std::string& root);

private:
    bool next_entry(Frame& frame, std::string& name, ListedKind& kind);
    void enter(std::size_t depth, const std::string& name, const std::optional<FileStatus>& status);
    [[nodiscard]] bool is_passed_over(const FileStatus& folder) const;
    void drain_oldest_open();
    void pop();
    // The visitor gets a view of m_path, so it must already hold the failing path when this is
    // called.
    void report(Error error) { m_visitor.on_error(WalkError{m_path, std::move(error)}); }
    void push(FolderListing listing, std::size_t depth, const FileStatus& folder);

    const WalkOptions& m_options;
    WalkVisitor& m_visitor;
    std::string m_path;
    std::vector<Frame> m_frames;
    // Frames whose listing is open; drained frames stay on the stack but do not count.
    std::size_t m_open = 0;
    std::uint64_t m_root_device = 0;
    const char m_separator = system::preferred_separator();
};

void Walker::run(const std::string& root) {
    m_path = root;
    const auto root_status = status_of(root);
    if (!root_status) {
        report(root_status.error());
        return;
    }
    // The status above follows links, so whether the root itself is a link takes a second query.
    const auto root_link = link_status_of(root);
    const bool root_is_link = root_link && root_link->kind == FileKind::link;
    m_visitor.on_entry(WalkEntry{m_path, 0, root_is_link, *root_status, false, std::nullopt});
    if (root_status->kind != FileKind::folder) {
        report(not_a_folder(root));
        return;
    }
    if (m_options.max_depth == 0 || (m_options.same_file_system && on_pseudo_file_system(root))) {
        return;
    }
    m_root_device = root_status->device;
    auto listing = FolderListing::open_root(root);
    if (!listing) {
        report(listing.error());
        return;
    }
    push(std::move(*listing), 0, *root_status);

    std::string name;
    ListedKind kind = ListedKind::unknown;
    while (!m_frames.empty() && !m_visitor.stop_requested()) {
        // Fetched anew each turn: a push in enter can reallocate m_frames and leave an older
        // reference dangling.
        Frame& frame = m_frames.back();
        if (!next_entry(frame, name, kind)) {
            pop();
            continue;
        }
        const std::size_t depth = frame.depth + 1;
        // Drops what the previous turn left after the folder's path. For folder "/a" (length 2)
        // and entry "b" the result is "/a/b"; for the root "/" (length 1, no separator needed) and
        // "etc" it is "/etc", not "//etc".
        m_path.resize(frame.path_length);
        if (frame.needs_separator) {
            m_path += m_separator;
        }
        m_path += name;

        bool is_link = kind == ListedKind::link;
        // The listing gave no type, so the entry itself is queried; the query below follows links
        // and would describe a link's target.
        if (kind == ListedKind::unknown) {
            const auto own = frame.listing.entry_status(name, m_path, false);
            is_link = own && own->kind == FileKind::link;
        }
        const bool listed_file = kind == ListedKind::regular && !m_options.stat_listed_files;
        std::optional<FileStatus> status;
        std::optional<Error> status_error;
        if (!listed_file) {
            auto read = frame.listing.entry_status(name, m_path, true);
            if (read) {
                status = *read;
            } else if (kind != ListedKind::folder) {
                status_error = read.error();
            }
        }
        const WalkEntry entry{m_path, depth, is_link, status, listed_file, std::move(status_error)};
        m_visitor.on_entry(entry);

        const bool is_folder = status ? status->kind == FileKind::folder : kind == ListedKind::folder;
        if (is_folder && !is_link && depth < m_options.max_depth && m_visitor.enter_folder(entry)) {
            enter(depth, name, status);
        }
    }
}

// Opens the folder at m_path, the entry `name` of the folder on top of the
// stack, and lists it next. A folder whose metadata could not be read is
// looked at once it is open.
void Walker::enter(std::size_t depth, const std::string& name, const std::optional<FileStatus>& status) {
    // Checked before the folder is opened: opening a mount point can mount it.
    if (status && is_passed_over(*status)) {
        return;
    }
    // Room is made before the child is opened. With a limit of 2 and the root and "a" open,
    // entering "a/b" drains the root (2 to 1), then opens "b" (back to 2).
    if (m_open >= m_options.max_open_folders) {
        drain_oldest_open();
    }
    auto listing = m_frames.back().listing.open_child(name, m_path);
    if (!listing) {
        report(listing.error());
        return;
    }
    FileStatus own;
    if (status) {
        own = *status;
    } else {
        // Returning below lets the listing close itself; m_open needs no correction, as push is
        // what counts it.
        const auto read = listing->status();
        if (!read || is_passed_over(*read)) {
            return;
        }
        own = *read;
    }
    push(std::move(*listing), depth, own);
}

// Lists the open folder at m_path next.
void Walker::push(FolderListing listing, std::size_t depth, const FileStatus& folder) {
    ++m_open;
    const bool needs_separator = m_path.empty() || !system::is_separator(m_path.back());
    m_frames.push_back(
        Frame{std::move(listing), {}, 0, m_path.size(), needs_separator, depth, folder.device, folder.inode});
}

// A folder on another file system, when the walk keeps to the root's, and a
// folder that is its own ancestor (a bind mount of a parent below itself),
// which would make the walk endless.
bool Walker::is_passed_over(const FileStatus& folder) const {
    if (m_options.same_file_system && folder.device != m_root_device) {
        return true;
    }
    // The stack holds just the ancestors of this folder. With frames (device 8, inode 2) and (8,
    // 40), a folder (8, 2) matches the first. The device is compared too, as inode numbers repeat
    // across file systems.
    return std::any_of(m_frames.begin(), m_frames.end(), [&](const Frame& frame) {
        return frame.device == folder.device && frame.inode == folder.inode;
    });
}

bool Walker::next_entry(Frame& frame, std::string& name, ListedKind& kind) {
    if (!frame.listing.is_open()) {
        if (frame.next_buffered == frame.buffered.size()) {
            return false;
        }
        BufferedEntry& entry = frame.buffered[frame.next_buffered++];
        name = std::move(entry.name);
        kind = entry.kind;
        return true;
    }
    std::string_view listed;
    const auto more = frame.listing.next(listed, kind);
    if (more && *more) {
        // A copy, as the view points into the listing's buffer, which a later read overwrites.
        name.assign(listed);
        return true;
    }
    // A failure ends the folder as its last entry would, after one report. m_path may name
    // something deeper by now, so it is cut back first.
    if (!more) {
        m_path.resize(frame.path_length);
        report(error_at(more.error(), m_path));
    }
    return false;
}

void Walker::drain_oldest_open() {
    // Frames run from the root downwards, so the first open one is the one the walk returns to
    // last.
    for (Frame& frame : m_frames) {
        if (!frame.listing.is_open()) {
            continue;
        }
        std::string name;
        ListedKind kind = ListedKind::unknown;
        std::vector<BufferedEntry> rest;
        // A listing failure in next_entry cuts m_path back to the drained folder, while enter
        // still needs the child's path.
        const std::string path = m_path;
        while (next_entry(frame, name, kind)) {
            rest.push_back(BufferedEntry{name, kind});
        }
        m_path = path;
        // Closed only after the loop, because next_entry turns to the buffered entries once the
        // listing is closed.
        frame.listing.close();
        frame.buffered = std::move(rest);
        frame.next_buffered = 0;
        --m_open;
        return;
    }
}

void Walker::pop() {
    // A drained frame has left m_open already; subtracting it twice would wrap the unsigned count.
    if (m_frames.back().listing.is_open()) {
        m_frames.back().listing.close();
        --m_open;
    }
    m_frames.pop_back();
}

}  // namespace

void walk_directory(const std::string& root, const WalkOptions& options, WalkVisitor& visitor) {
    Walker walker(options, visitor);
    walker.run(root);
}

}  // namespace tws::os
