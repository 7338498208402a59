#pragma once
// File collection: from the scan roots to one ordered list of file paths.

#include "scan/progress.hpp"
#include "scan/records.hpp"
#include "scan/seams.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tws::scan {

// The collected paths (raw bytes), packed: a scan of a million files should
// not cost a million separate allocations, nor hold the folder part of a
// path again for every file of the folder. A path is kept as its folder
// (up to and with the last slash, shared by the files added in a row from
// one folder) and its name.
class CollectedFiles {
public:
    void add(std::string_view path);
    [[nodiscard]] std::size_t size() const { return m_name_ends.size(); }
    [[nodiscard]] bool empty() const { return m_name_ends.empty(); }
    // The whole path, assembled in buffer; valid until buffer changes.
    std::string_view path(std::size_t index, std::string& buffer) const;
    [[nodiscard]] std::string operator[](std::size_t index) const;
    [[nodiscard]] std::string_view name(std::size_t index) const;
    // The folder part, with its last slash; files added in a row from one
    // folder share its number.
    [[nodiscard]] std::string_view folder(std::size_t index) const;
    [[nodiscard]] std::size_t folder_number(std::size_t index) const { return m_folders[index]; }

private:
    std::string m_folder_bytes;
    std::vector<std::size_t> m_folder_ends;
    std::string m_name_bytes;
    std::vector<std::size_t> m_name_ends;
    std::vector<std::uint32_t> m_folders;  // by file: its folder's place in m_folder_ends
};

// The extension filter built from allowedExtensions: upper-cased, a leading
// dot kept (so such an entry never matches), empty when every file passes.
class ExtensionFilter {
public:
    explicit ExtensionFilter(const std::vector<std::string>& allowed);
    // A root that is a file needs a real extension; for a file met by the
    // walk a missing extension counts as the empty text.
    [[nodiscard]] bool passes(std::string_view file_name, bool is_root) const;

private:
    std::vector<std::string> m_allowed;  // sorted, unique
};

// The folders a scan leaves out, held normalised.
class ExcludedFolders {
public:
    explicit ExcludedFolders(const std::vector<std::string>& paths);
    [[nodiscard]] bool empty() const { return m_folders.empty(); }
    // The path is one of the folders or lies inside one.
    [[nodiscard]] bool holds(std::string_view path) const;
    // The path is one of the folders.
    [[nodiscard]] bool is_excluded(std::string_view path) const;

private:
    std::vector<std::string> m_folders;  // sorted, unique
};

// Upper case by full Unicode case mapping, ASCII without a library call.
std::string upper_case(std::string_view text);

struct Collection {
    CollectedFiles files;
    std::vector<SkippedItem> skipped;  // in the order met
};

// Walks the roots in order. Only regular files are taken: never a link, in a
// walk or as a root (a root folder given as a link is walked), and nothing in
// a trash folder. The same file can be collected under several paths
// (overlapping roots, hard links); sizing keeps the first of them.
//
// The request's filters: files below min_size are left to sizing (the walk
// does not read sizes); excluded folders and, with skip_hidden, hidden
// entries below a root are passed over without a word, and so is a root in
// an excluded folder.
//
// Skipped, with the reason: a root that is a trash folder or lies in one, a
// root file that is a link, a folder that cannot be read, an entry whose
// metadata cannot be read, and a missing root whose name was not valid UTF-8
// before it reached us (it holds U+FFFD). Other missing roots, and links and
// trash folders met in a walk, are passed over without a word.
Collection collect_files(const ScanRequest& request, Progress& progress, const ScanSeams& seams);

}  // namespace tws::scan
