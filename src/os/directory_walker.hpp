#pragma once
// A depth-first, pre-order walk of a folder: the root itself first, then each
// entry, a subfolder's entries right after the subfolder's own entry. Entries
// of one folder come in the order the file system lists them. The walk is
// the same on every platform (directory_walker.cpp), over each platform's
// FolderListing (directory_listing.hpp).
//
// Rules of the walk:
//   1. The root is followed if it is a link; links below it are never entered.
//   2. Depth 0 is the root, its entries are depth 1; folders at max_depth are
//      yielded but not entered.
//   3. With same_file_system, folders on another device (mount points) are
//      yielded but not entered; a root on a pseudo file system (proc, sysfs)
//      is not listed at all.
//   4. A folder that is one of its own ancestors (possible with bind mounts)
//      is yielded but not entered.
//   5. A folder that cannot be opened or listed yields one error and the walk
//      goes on with the rest; one bad folder never stops it.
//   6. The visitor may pass over a folder: enter_folder is asked before each
//      folder below the root is entered.
//   7. At most max_open_folders folders are held open; deeper trees are
//      walked by reading an ancestor's remaining entries into memory.
//   8. The walk ends early once the visitor asks it to stop.

#include "base/error.hpp"
#include "os/file_status.hpp"

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tws::os {

struct WalkOptions {
    std::size_t max_depth = std::numeric_limits<std::size_t>::max();
    bool same_file_system = true;
    std::size_t max_open_folders = 10;
    // When false, an entry that the listing itself calls a regular file comes
    // without metadata (listed_file set): one metadata query less per file,
    // for callers that look at each file again later anyway.
    bool stat_listed_files = true;
};

struct WalkEntry {
    std::string_view path;  // the root joined with the names below it; valid during the call only
    std::size_t depth = 0;
    bool is_link = false;
    // Metadata with links followed; empty when it could not be read or was not asked for.
    std::optional<FileStatus> status;
    // The listing called it a regular file (not a link) and, as asked, its
    // metadata was not read; status is then empty.
    bool listed_file = false;
    // Why the metadata query failed, for an entry that the listing did not
    // call a folder (a folder that cannot be entered comes as an error
    // instead); empty otherwise.
    std::optional<Error> status_error;
};

struct WalkError {
    std::string_view path;
    Error error;  // its path is the same as path
};

class WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    virtual void on_entry(const WalkEntry& entry) = 0;
    virtual void on_error(const WalkError& error) = 0;
    // Asked for each folder entry (never a link) that the walk would enter
    // next, after on_entry; false passes over its content.
    virtual bool enter_folder(const WalkEntry& /*folder*/) { return true; }
    // Read before each entry: true ends the walk there.
    [[nodiscard]] virtual bool stop_requested() const { return false; }
};

// Precondition: root names a folder (or a link to one); otherwise one error.
void walk_directory(const std::string& root, const WalkOptions& options, WalkVisitor& visitor);

}  // namespace tws::os
