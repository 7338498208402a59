#pragma once
// Where the page may write through the file-system service: below the user's
// home folder, and the paths the user chose in a dialog of this run (a chosen
// folder with everything below it, a chosen file by itself). Paths are
// resolved (".." and symbolic links) before the check, so a link inside home
// that points elsewhere does not widen the scope.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The absolute path with ".", ".." and the links of its existing part
// resolved; the part that does not exist yet is taken as written (it cannot
// hold links). nullopt for a relative or empty path, or when an existing
// part cannot be resolved.
std::optional<std::string> resolve_path(std::string_view path);

class FileScope {
public:
    void allow_tree(std::string_view folder);
    void allow_file(std::string_view file);
    [[nodiscard]] bool allows(std::string_view path) const;

private:
    std::vector<std::string> m_trees;  // resolved
    std::vector<std::string> m_files;  // resolved
};

// "path not allowed: <path>"
std::string scope_error_text(std::string_view path);

}  // namespace shell
