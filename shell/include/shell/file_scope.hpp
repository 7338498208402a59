#pragma once
// Where the page may write through the file-system service, and the writes
// themselves. The page may write
// - below the user's home folder, except the hidden entries directly in it
//   (~/.bashrc, ~/.config/..., ~/.local/...), where a start-up script could
//   be planted;
// - below a folder the user chose in a folder dialog of this run;
// - to a file the user chose in a save dialog of this run, that path only.
//
// A path is matched as written against these roots. The rest of it is then
// walked from the root's descriptor one component at a time, without
// following a link by name: ".." never climbs above the root, a symbolic
// link is followed only while it stays below the root (a relative one, or an
// absolute one whose target text starts with the root), and the folder the
// walk ends on is the one written to, by descriptor. So a folder swapped for
// a link between the check and the write cannot lead the write elsewhere.

#include "shell/reply.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr std::string_view nul_in_path_text = "path contains a NUL byte";

// The system's calls stop at a NUL byte while the checks see the whole text:
// a path holding one is refused before any work.
// Inline: the message reader uses it too, and builds on its own for fuzzing.
[[nodiscard]] inline bool has_nul_byte(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// "path not allowed: <path>"
std::string scope_error_text(std::string_view path);

class FileScope {
public:
    // The home folder: writable below, but not its hidden entries.
    void set_home(std::string_view folder);
    void allow_tree(std::string_view folder);
    void allow_file(std::string_view file);

    // Each fails with "path contains a NUL byte" (invalid_arguments), "path
    // not allowed: <path>" (not_allowed), or the system's error followed by
    // ": <path>" (os_error: its code, condition and path).

    // Missing parent folders are created only when `recursive`. A missing
    // folder followed later by ".." is refused: nothing is made for it.
    [[nodiscard]] Status make_directory(std::string_view path, bool recursive) const;
    // Replaces the file as a whole: written beside it under a temporary name
    // and renamed over it, so a failed write never leaves half a file. An
    // existing link at the path is replaced, not followed. Its folder must
    // exist.
    [[nodiscard]] Status write_file(std::string_view path, std::string_view bytes) const;
    // Adds to the end of an existing regular file: the next piece of a file
    // too large for one message, started with write_file. Never creates one,
    // so a piece whose file is gone fails instead of starting a file without
    // its beginning; a link or anything but a regular file is refused.
    [[nodiscard]] Status append_file(std::string_view path, std::string_view bytes) const;

    struct Root {
        std::vector<std::string> components;   // of the folder, as written
        std::optional<std::string> only_name;  // a single chosen file in it
        bool hides_dot_entries = false;        // the home folder
    };

private:
    [[nodiscard]] std::vector<const Root*> roots_in_order() const;

    std::optional<Root> m_home;
    std::vector<Root> m_trees;
    std::vector<Root> m_files;
};

}  // namespace shell
