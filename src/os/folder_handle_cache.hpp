#pragma once
// Handles on the folders of the last few paths asked about: files opened or
// examined relative to their folder's handle spare the kernel the lookup of
// every folder of the path.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tws::os {

class FolderHandleCache {
public:
    // Folders whose handles are kept. A depth-first walk lists a folder's
    // files in several runs, split by the files of its subfolders; the
    // folder's handle is then often still here when its next run comes.
    static constexpr std::size_t capacity = 8;

    FolderHandleCache() = default;
    ~FolderHandleCache();
    FolderHandleCache(const FolderHandleCache&) = delete;
    FolderHandleCache& operator=(const FolderHandleCache&) = delete;

    // The handle on `folder`, opened on the first call for it (and again once
    // it has made way for others); -1 when it cannot be opened (the caller
    // then goes by the full path, to report the path's own error).
    int handle_for(std::string_view folder);

private:
    struct Entry {
        std::string folder;
        int fd = -1;  // -1: opening it failed
        std::uint64_t last_use = 0;
    };
    std::array<Entry, capacity> m_entries;
    std::size_t m_used = 0;  // entries filled, from the front
    std::size_t m_last = 0;  // the entry of the last call, tried first
    std::uint64_t m_uses = 0;
};

}  // namespace tws::os
