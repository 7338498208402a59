#include "os/trash_record.hpp"

#include "os/trash_folders.hpp"

namespace tws::os {

void remove_trash_record(const Folder& folder, const std::string& name) {
    // The recycle bin names an entry $R<rest> and its record $I<rest>, both
    // in the user's folder of the volume's recycle bin.
    constexpr std::string_view entry_prefix = "$R";
    if (!name.starts_with(entry_prefix) || !TrashFolders().holds(folder.current_path())) return;
    const std::string record = "$I" + name.substr(entry_prefix.size());
    FileStatus status;
    if (!folder.status_of(record, status) || status.kind != FileKind::regular) return;
    (void)folder.remove(record);
}

}  // namespace tws::os
