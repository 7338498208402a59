#pragma once
// The platform's part of the directory walk: open a folder, list its entries
// with what the listing tells cheaply, and read an entry's metadata. The walk
// itself (order, links, boundaries, errors) is written once above this, in
// directory_walker.cpp.
//
// A folder below the root is opened relative to its parent's open handle
// where the platform can (and never through a link in its place), so a
// folder swapped for a link after it was listed is not followed.

#include "base/error.hpp"
#include "os/file_status.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tws::os {

// What the listing says of an entry without a metadata query.
enum class ListedKind : unsigned char {
    unknown,  // the listing did not say; it may be a link
    regular,  // a regular file (not a link) whose metadata may go unread
    folder,   // a folder, not a link
    link,     // a symbolic link (or junction)
    other,    // not a link; its kind is for the metadata to tell
};

class FolderListing {
public:
    // What the platform holds of an open folder; each platform's source
    // defines it, and how it goes.
    struct State;
    struct StateDeleter {
        void operator()(State* state) const noexcept;
    };
    using StatePointer = std::unique_ptr<State, StateDeleter>;

    FolderListing() noexcept = default;
    explicit FolderListing(StatePointer state) noexcept : m_state(std::move(state)) {}

    // The folder at path, a link there followed: the root of a walk.
    static Expected<FolderListing> open_root(const std::string& path);

    // The folder `name` of this one, whose whole path is `path`; a link in
    // its place is an error, not followed. Once this listing is closed, the
    // folder is opened by its path.
    [[nodiscard]] Expected<FolderListing> open_child(const std::string& name, const std::string& path) const;

    [[nodiscard]] bool is_open() const { return m_state != nullptr; }

    // The open folder's own metadata (its identity above all); the error
    // names no path.
    [[nodiscard]] Expected<FileStatus> status() const;

    // The next entry, "." and ".." left out (and on Windows, at the top of a
    // volume, the system's own folders: the recycle bin is no surplus copy):
    // true with name and kind set (name valid until the next call), false at
    // the end. The error names no path; the caller knows the folder's.
    Expected<bool> next(std::string_view& name, ListedKind& kind);

    // Metadata of the entry `name` of this folder, whose whole path is
    // `path`, links followed or not; by its path once this listing is closed,
    // and always on Windows, whose metadata calls take whole paths.
    [[nodiscard]] Expected<FileStatus> entry_status(const std::string& name, const std::string& path,
                                                    bool follow) const;

    // Lets the folder go; the calls above then go by path.
    void close() noexcept { m_state.reset(); }

private:
    StatePointer m_state;
};

// The error of a walk whose root is no folder.
Error not_a_folder(const std::string& path);

}  // namespace tws::os
