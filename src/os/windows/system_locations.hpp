#pragma once
// The Windows system's own files (system): everything below %SystemRoot%,
// the Program Files folders and %ProgramData%, and at the top of each
// volume the $Recycle.Bin and System Volume Information folders and the
// pagefile.sys, hiberfil.sys and swapfile.sys files. Windows has no package
// database of the kind dpkg keeps. Names compare as the file system does,
// without regard to case.

#include "os/protected_locations.hpp"

#include <string>
#include <vector>

namespace tws::os {

struct WindowsSystemLayout {
    // %SystemRoot%, the Program Files folders, %ProgramData%.
    std::vector<std::string> folders;
};

class WindowsSystemLocations final : public SystemLocations {
public:
    explicit WindowsSystemLocations(const WindowsSystemLayout& layout);

    [[nodiscard]] Protection owner_of(std::string_view real_path) const override;

private:
    std::vector<std::string> m_folders;  // normalised, as given and as their real locations
};

}  // namespace tws::os
