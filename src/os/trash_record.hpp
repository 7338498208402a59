#pragma once
// The restore record that the trash keeps beside each entry: the .trashinfo
// file in the trash's info folder on Linux, the $I file beside the $R entry
// in the Windows recycle bin.

#include "os/file_operations.hpp"

#include <string>

namespace tws::os {

// Once an entry has left the trash (it was put back where it came from):
// removes its restore record, so the trash lists nothing that is not there.
// folder is the trash folder that held the entry, name its name there.
// Nothing is removed unless folder lies in a trash folder (TrashFolders) and
// the record is a regular file.
void remove_trash_record(const Folder& folder, const std::string& name);

}  // namespace tws::os
