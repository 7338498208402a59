#pragma once
// A handle on the folder of the last path asked about, kept while the
// following paths share that folder: files opened or examined relative to it
// spare the kernel the lookup of every folder of the path.

#include <string>
#include <string_view>

namespace tws::os {

class FolderHandleCache {
public:
    FolderHandleCache() = default;
    ~FolderHandleCache();
    FolderHandleCache(const FolderHandleCache&) = delete;
    FolderHandleCache& operator=(const FolderHandleCache&) = delete;

    // The handle on `folder`, opened on the first call for it; -1 when it
    // cannot be opened (the caller then goes by the full path, to report the
    // path's own error).
    int handle_for(std::string_view folder);

private:
    void close_folder();
    std::string m_folder;
    int m_folder_fd = -1;
    bool m_folder_tried = false;
};

}  // namespace tws::os
