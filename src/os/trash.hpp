#pragma once
// The desktop's trash (freedesktop.org Trash specification): the file manager
// can restore what goes there. A file on the mount of the home trash goes to
// the home trash ($XDG_DATA_HOME/Trash), any other to the trash at the top of
// its own mount. So a file on the home trash's file system but reached
// through another mount of it (a bind mount), which no rename could take into
// the home trash, goes to the trash of that mount. Where no trash can take a
// file, the move fails; the file is never deleted instead.
//
// The entry in the trash is named after the file, shortened where its name or
// that of its restore record (NAME.trashinfo) would pass the 255 bytes a name
// may have: the end of the stem goes, never part of a UTF-8 character, and the
// extension stays where it fits. The record names the whole original path.
//
// The record goes in first, so that no file lies in the trash without one,
// and it appears complete. A process killed between the two leaves a record
// without its file: the records written here carry an X-Twinsweep-Pid key
// (readers of the format ignore unknown keys), and the first move into a
// trash folder in each process removes such records of ours whose file is
// missing and whose writer no longer runs. No other record, and nothing in
// files/, is ever removed.

#include "base/error.hpp"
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
