/*
 * Walks a folder tree depth first and hands what it finds to a visitor. Instead of recursing, it
 * keeps a stack of frames, one per folder being listed: the loop takes the next entry of the top
 * frame, reports it, and pushes a new frame when the entry is a folder to go into. One path string
 * is shared by the whole walk and cut back or extended as it moves. When too many search handles
 * are open, the rest of a shallower folder is read into memory and its handle closed.
 */
#include "os/directory_walker.hpp"

#include "core/path_text.hpp"
#include "os/windows/wide.hpp"

#include <algorithm>
#include <vector>

namespace tws::os {

namespace {

using windows::long_path;
using windows::narrow;

struct ListedEntry {
    std::string name;
    DWORD attributes = 0;
    // 0 unless the entry is a reparse point.
    DWORD reparse_tag = 0;
};

// One folder being listed: open, or (when too many are open) its remaining
// entries read into memory and the search handle closed.
struct Frame {
    // When invalid, the remaining entries come from buffered, which may be empty.
    HANDLE find = INVALID_HANDLE_VALUE;
    std::optional<ListedEntry> pending;  // the entry FindFirstFileExW answered, not yet given out
    std::vector<ListedEntry> buffered;
    std::size_t next_buffered = 0;
    std::size_t path_length = 0;  // this folder's path is m_path[0, path_length)
    std::size_t depth = 0;
    bool volume_root = false;
};

// The system's own folders at the top of a volume: the recycle bin (as it is
// named since Vista and before) and the volume's restore and index data.
// They are never listed; the recycle bin is no surplus copy.
bool is_system_folder_name(std::string_view name) {
    return windows::is_recycle_bin_name(name) || windows::same_name(name, "System Volume Information");
}

bool is_volume_root(const std::wstring& folder) {
    // Two characters more than the folder: one for a separator the volume path may add, one for
    // the terminating null.
    std::wstring volume(folder.size() + 2, L'\0');
    if (!::GetVolumePathNameW(folder.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) return false;
    volume.resize(wcslen(volume.c_str()));
    // The volume path ends in a backslash, so the folder needs one too: D:\mnt with a volume
    // mounted on it is compared as D:\mnt\.
    std::wstring with_separator = folder;
    if (!with_separator.empty() && with_separator.back() != L'\\') with_separator += L'\\';
    return _wcsicmp(windows::without_long_prefix(volume).c_str(),
                    windows::without_long_prefix(with_separator).c_str()) == 0;
}

ListedEntry listed(const WIN32_FIND_DATAW& data) {
    // dwReserved0 holds the reparse tag only when the attribute is set; otherwise its value means
    // nothing.
    return ListedEntry{narrow(data.cFileName), data.dwFileAttributes,
                       (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? data.dwReserved0 : 0};
}

class Walker {
public:
    Walker(const WalkOptions& options, WalkVisitor& visitor) : m_options(options), m_visitor(visitor) {}
    ~Walker() {
        while (!m_frames.empty()) pop();
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    void run(const std::string& root);

private:
    bool next_entry(Frame& frame, ListedEntry& entry);
    bool enter(std::size_t depth);
    void drain_oldest_open();
    void pop();
    void report_error(int error) { m_visitor.on_error(WalkError{m_path, error}); }

    const WalkOptions& m_options;
    WalkVisitor& m_visitor;
    std::string m_path;
    std::vector<Frame> m_frames;
    // Frames with an open search handle, not the height of the stack: drained frames stay on it.
    std::size_t m_open = 0;
};

void Walker::run(const std::string& root) {
    m_path = root;
    // Follows a link, so a root that is a link to a folder is walked, unlike links below it.
    const auto root_status = status_of(root);
    if (!root_status) {
        report_error(root_status.error().code);
        return;
    }
    const auto root_link = link_status_of(root);
    const bool root_is_link = root_link && root_link->kind == FileKind::link;
    m_visitor.on_entry(WalkEntry{m_path, 0, root_is_link, *root_status, false, 0});
    if (root_status->kind != FileKind::folder) {
        report_error(ERROR_DIRECTORY);
        return;
    }
    if (m_options.max_depth == 0 || !enter(0)) return;

    ListedEntry listed_entry;
    while (!m_frames.empty() && !m_visitor.stop_requested()) {
        // Valid only until enter() pushes a frame, which may move the vector's elements.
        Frame& frame = m_frames.back();
        if (!next_entry(frame, listed_entry)) {
            pop();
            continue;
        }
        if (frame.volume_root && is_system_folder_name(listed_entry.name)) continue;
        const std::size_t depth = frame.depth + 1;
        // The path may still name an earlier entry, even one several levels deeper.
        m_path.resize(frame.path_length);
        m_path = join_path(m_path, listed_entry.name);

        const bool listed_folder = (listed_entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool is_link = windows::is_link_tag(listed_entry.reparse_tag);
        // An ordinary file is reported from its listing alone, saving a metadata call, unless the
        // options ask for its status.
        const bool listed_file = !listed_folder && listed_entry.reparse_tag == 0 && !m_options.stat_listed_files;
        std::optional<FileStatus> status;
        int status_error = 0;
        if (!listed_file) {
            const auto found = status_of(m_path);
            if (found) {
                // For a folder the failure is not passed on: status stays empty and the listed
                // attributes decide below whether it is a folder.
                status = *found;
            } else if (!listed_folder) {
                status_error = found.error().code;
            }
        }
        const WalkEntry entry{m_path, depth, is_link, status, listed_file, status_error};
        m_visitor.on_entry(entry);
        const bool is_folder = status ? status->kind == FileKind::folder : listed_folder;
        // With a max_depth of 1 the root's entries are reported at depth 1 but not entered. The
        // visitor is asked last, only about folders that could be entered.
        if (is_folder && !is_link && depth < m_options.max_depth && m_visitor.enter_folder(entry)) {
            enter(depth);
        }
    }
}

// Starts listing the folder at m_path. Links are never entered, so no folder
// can be its own ancestor here; a mount point below the root is a link too.
bool Walker::enter(std::size_t depth) {
    // Makes room before opening: with a limit of 2 and two folders open, the shallower is drained
    // first, so the count stays at 2.
    if (m_open >= m_options.max_open_folders) drain_oldest_open();
    const std::wstring folder = long_path(m_path);
    WIN32_FIND_DATAW data{};
    // Large fetches and no short names: fewer trips to the file system.
    HANDLE find = ::FindFirstFileExW((folder + (folder.ends_with(L'\\') ? L"*" : L"\\*")).c_str(), FindExInfoBasic,
                                     &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    Frame frame;
    frame.path_length = m_path.size();
    frame.depth = depth;
    frame.volume_root = is_volume_root(folder);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) {  // an empty volume root
            report_error(static_cast<int>(error));
            return false;
        }
    } else {
        frame.find = find;
        frame.pending = listed(data);
        ++m_open;
    }
    // An empty folder without a handle gets a frame too; next_entry() finds nothing buffered and
    // run() pops it.
    m_frames.push_back(std::move(frame));
    return true;
}

// Takes the entry that came with opening the search first, then the buffer or the live handle.
// False means the folder is done, also after a read error, which is reported here.
bool Walker::next_entry(Frame& frame, ListedEntry& entry) {
    for (;;) {
        if (frame.pending) {
            entry = std::move(*frame.pending);
            frame.pending.reset();
        } else if (frame.find == INVALID_HANDLE_VALUE) {
            if (frame.next_buffered == frame.buffered.size()) return false;
            entry = std::move(frame.buffered[frame.next_buffered++]);
        } else {
            WIN32_FIND_DATAW data{};
            if (!::FindNextFileW(frame.find, &data)) {
                const DWORD error = ::GetLastError();
                if (error != ERROR_NO_MORE_FILES) {
                    // The error belongs to the folder, not to the entry the path named last.
                    m_path.resize(frame.path_length);
                    report_error(static_cast<int>(error));
                }
                return false;
            }
            entry = listed(data);
        }
        if (entry.name != "." && entry.name != "..") return true;
    }
}

void Walker::drain_oldest_open() {
    // Frames run from the root down, so the first open one is the shallowest, which the walk
    // returns to last.
    for (Frame& frame : m_frames) {
        if (frame.find == INVALID_HANDLE_VALUE) continue;
        std::vector<ListedEntry> rest;
        ListedEntry entry;
        // next_entry() cuts the path back when reading fails, but enter() still needs it for the
        // folder it is about to open.
        const std::string path = m_path;
        while (next_entry(frame, entry)) rest.push_back(std::move(entry));
        m_path = path;
        ::FindClose(frame.find);
        frame.find = INVALID_HANDLE_VALUE;
        frame.buffered = std::move(rest);
        frame.next_buffered = 0;
        --m_open;
        return;
    }
}

void Walker::pop() {
    // A drained frame has given up its handle and its place in the count already.
    if (m_frames.back().find != INVALID_HANDLE_VALUE) {
        ::FindClose(m_frames.back().find);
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
