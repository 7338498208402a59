#include "os/trash_record.hpp"

#include "base/descriptor.hpp"
#include "core/path_text.hpp"
#include "os/trash_folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tws::os {

void remove_trash_record(const Folder& folder, const std::string& name) {
    // The entries of a freedesktop.org trash lie in its files/ folder, their
    // records in info/ beside it.
    const std::string path = folder.current_path();
    if (path.empty() || split_path(path).name != "files" || !TrashFolders().holds(path)) return;
    const Descriptor info(::openat(folder.fd(), "../info", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!info.valid()) return;
    const std::string record = name + ".trashinfo";
    struct stat st {};
    if (::fstatat(info.get(), record.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return;
    ::unlinkat(info.get(), record.c_str(), 0);
}

}  // namespace tws::os
