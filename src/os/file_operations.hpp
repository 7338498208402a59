#pragma once
// The file operations of the file actions. Each acts on an entry named by an
// open folder and a name in it: the folder is looked up once, so a folder of
// the path that is swapped for a link afterwards is never followed, and the
// entry itself is never followed when it is a link.
//
// Each operation answers a Status. A failure's message is the system's text
// without a path (callers add the path they know the entry by), and its
// condition tells a taken name or a changed entry from any other failure.

#include "base/error.hpp"
#include "os/file_status.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tws::os {

class Folder;

// A complete copy of a file, inside its target folder but without a name yet
// (or under a hidden temporary one), so no partial copy ever carries a real
// name; or a hard link or a clone under a hidden temporary name, made to
// take another file's place. Dropped without a name, it disappears.
class PendingCopy {
public:
    PendingCopy() = default;
    ~PendingCopy() { discard(); }
    PendingCopy(PendingCopy&& other) noexcept
        : m_folder_fd(std::exchange(other.m_folder_fd, -1)),
          m_file_fd(std::exchange(other.m_file_fd, -1)),
          m_temp_name(std::exchange(other.m_temp_name, {})) {}
    PendingCopy& operator=(PendingCopy&& other) noexcept {
        if (this != &other) {
            discard();
            m_folder_fd = std::exchange(other.m_folder_fd, -1);
            m_file_fd = std::exchange(other.m_file_fd, -1);
            m_temp_name = std::exchange(other.m_temp_name, {});
        }
        return *this;
    }
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;

    // Gives the copy its name; fails as name_taken when the name is taken
    // (try another). On success the copy is on disk under that name.
    Status publish(const std::string& name);
    // The copy's metadata, read from the copy itself (before publish): its
    // identity is the one it keeps under its name.
    [[nodiscard]] Status status(FileStatus& status) const;

    // Its hidden temporary name in the target folder; empty for an unnamed copy.
    [[nodiscard]] const std::string& temporary_name() const { return m_temp_name; }
    // Lets go of the temporary name without removing what it names: after
    // the folder swapped it with another entry, it names that entry.
    void disown();

private:
    friend class Folder;
    void discard();
    int m_folder_fd = -1;     // the target folder, O_PATH
    int m_file_fd = -1;       // the unnamed copy (O_TMPFILE)
    std::string m_temp_name;  // or the hidden name of the copy
};

// The permission bits of a folder (links followed), to give a folder made in
// its likeness; owner-only when it cannot be read.
unsigned folder_permissions(const std::string& path);

// The leftover copies of an interrupted move, and the leftover links and
// clones of an interrupted replacement, carry names of this form.
inline constexpr std::string_view partial_copy_prefix = ".twinsweep-partial-";
// A file set aside by an action while it is checked, for a moment.
inline constexpr std::string_view held_entry_prefix = ".twinsweep-held-";

// An open folder (a descriptor that only locates it).
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Takes over an open folder descriptor (one that locates a folder).
    [[nodiscard]] static Folder adopt(int fd);

    // Opens a folder with links in its path followed.
    [[nodiscard]] Status open(const std::string& path);
    // Opens the folder that holds the path's last component and answers that
    // component. A path without one ("/", ending in "..") fails as a folder
    // would: it names a folder's own entry, not a file.
    [[nodiscard]] Expected<std::string> open_parent_of(const std::string& path);
    [[nodiscard]] int fd() const { return m_fd; }

    // The folder's own metadata.
    [[nodiscard]] Status status(FileStatus& status) const;
    // An entry's metadata; a link is not followed.
    [[nodiscard]] Status status_of(const std::string& name, FileStatus& status) const;

    // Removes a file or a link; a folder fails.
    [[nodiscard]] Status remove(const std::string& name) const;
    // Renames within one file system; never replaces an existing destination
    // (name_taken), fails across file systems (other_file_system).
    [[nodiscard]] Status rename_no_replace(const std::string& name, const Folder& target,
                                           const std::string& target_name) const;
    // Copies a regular file into the target folder as a pending copy: the
    // content, the permission bits and the access and modification times,
    // flushed to disk. The entry must still be the file described by
    // expected (changed_meanwhile otherwise); a folder fails. copied_from is
    // the source's metadata once the content was read: what the copy holds
    // belongs to that state.
    [[nodiscard]] Status copy_file(const std::string& name, const FileStatus& expected, const Folder& target,
                                   PendingCopy& copy, FileStatus& copied_from) const;
    // Makes a link in the target folder with the same target as the link
    // given; never replaces an existing entry (name_taken).
    [[nodiscard]] Status copy_link(const std::string& name, const Folder& target, const std::string& target_name) const;

    // Makes a hard link to the entry (a link in its place is linked itself,
    // never followed) in the target folder, under a hidden temporary name.
    // Fails as too_many_links when the file has as many names as its file
    // system allows, as other_file_system across file systems.
    [[nodiscard]] Status link_file(const std::string& name, const Folder& target, PendingCopy& link) const;
    // Makes a clone of the regular file name in the target folder, under a
    // hidden temporary name: a file of its own that shares the source's
    // storage until either is written. The clone is given the mode, owner,
    // extended attributes (access lists among them) and times of the target
    // folder's entry like, and is flushed to disk. name must still be the
    // file expected and like the file like_expected (changed_meanwhile
    // otherwise). Fails as not_supported where the file system cannot clone.
    [[nodiscard]] Status clone_file(const std::string& name, const FileStatus& expected, const Folder& target,
                                    const std::string& like, const FileStatus& like_expected, PendingCopy& clone) const;
    // Swaps two entries of this folder in one step, so neither name is ever
    // empty. Fails as not_supported where the file system cannot.
    [[nodiscard]] Status exchange(const std::string& name, const std::string& other) const;
    // Renames name over target_name in this folder in one step: what was at
    // target_name is replaced, and the name never stands empty.
    [[nodiscard]] Status replace(const std::string& name, const std::string& target_name) const;
    // The free space of the folder's file system, in bytes, as a person may
    // use it (what df shows as available).
    [[nodiscard]] Status available_space(std::uint64_t& bytes) const;

    // Removes the pending copies, links and clones that an interrupted move
    // or replacement left here: regular files of this process's user named
    // partial_copy_prefix + 6 characters.
    void remove_partial_copies() const;

    // Opens the folder name inside parent, making it first when it is not
    // there (with mode, less the umask). A link there is never followed:
    // it fails, as does a name that is not one plain component.
    [[nodiscard]] Status open_or_make_subfolder(const Folder& parent, const std::string& name, unsigned mode);

    // The folder's path as it is now, whatever happened to the path it was
    // opened by; empty when the system cannot tell.
    [[nodiscard]] std::string current_path() const;

    // A path that reaches the entry through this opened folder, whatever
    // happened to the folder's own path, for readers that take a path. They
    // must open it without following a link (O_NOFOLLOW).
    [[nodiscard]] std::string entry_path(const std::string& name) const;

private:
    int m_fd = -1;
};

}  // namespace tws::os
