#pragma once
// The desktop's trash (freedesktop.org Trash specification): the file manager
// can restore what goes there. A file on the home trash's file system goes to
// the home trash ($XDG_DATA_HOME/Trash), any other to its volume's trash at
// the top of its file system. Where no trash can take a file, the move fails;
// the file is never deleted instead.

#include "core/error.hpp"
#include "os/file_operations.hpp"

#include <string>

namespace tws::os {

// A file moved to the trash, its restore record written. It stays there
// unless it is put back.
class TrashedEntry {
public:
    // Whether the platform tells where the entry went: Linux does, the
    // Windows recycle bin where the shell reports the new item after the
    // deletion. An entry that is not located can be neither checked nor put
    // back.
    [[nodiscard]] bool located() const { return !m_name.empty(); }
    // The trash's files folder and the entry's name in it.
    [[nodiscard]] const Folder& folder() const { return m_files; }
    [[nodiscard]] const std::string& name() const { return m_name; }

    // Moves the entry back to folder/name, never over an existing entry: a
    // name taken meanwhile fails (name_taken) and the entry stays in the
    // trash with its record. The record goes only once the file is back.
    [[nodiscard]] Status put_back(const Folder& folder, const std::string& name);

private:
    friend Expected<TrashedEntry> move_to_trash(const Folder& folder, const std::string& name, const std::string& path);
    Folder m_files;
    Folder m_info;
    std::string m_name;
};

// Moves the entry name of folder (a link itself, not its target) to the
// trash. path is the path the caller knows it by, for messages; on failure
// the error text gives the reason and that path.
Expected<TrashedEntry> move_to_trash(const Folder& folder, const std::string& name, const std::string& path);

// The text of a restore record's Path: every byte but letters, digits, "-",
// "_", ".", "~" and "/" percent-encoded.
std::string trash_path_text(std::string_view path);

}  // namespace tws::os
