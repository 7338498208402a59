#pragma once
// The files of the latest scan's answer, less those the file actions have
// removed or moved since (and not restored), with what the scan recorded of
// each (a restored file: as it is back): the only
// files the page may have opened, shown in their folder, or acted on. The
// list is that of the last scan started: a scan the page has left may still
// answer later, and changes nothing. Safe to use from any thread.

#include "actions/refusals.hpp"
#include "base/error.hpp"
#include "core/arguments.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tws {

struct ScanResult;

// What the scan recorded of a listed file.
struct ListedFile {
    FileStamp stamp;
    // Its group was formed by comparing contents, not names and sizes.
    bool content_compared = false;
    // Its group's place in the answer: kept copies must share it.
    std::size_t group = 0;
};

class ResultPaths {
public:
    // A scan starts: the list is empty until this scan answers. Answers the
    // ticket that its answer must bring. protected_folders are the folders
    // the person protects in it, which the actions protect as well.
    std::uint64_t start_scan(const std::vector<std::string>& protected_folders = {});
    [[nodiscard]] std::vector<std::string> protected_folders() const;
    // The files of this answer become the list, unless another scan has
    // started since the one with this ticket.
    void remember(const ScanResult& result, std::uint64_t ticket);
    void forget(const std::vector<std::string>& paths);
    // Listed files that an action changed itself, with their new stamps.
    void restamp(const std::vector<std::pair<std::string, FileStamp>>& stamps);
    // The ticket of the list as it is now.
    [[nodiscard]] std::uint64_t ticket() const;
    // A file that was forgotten is back: it is listed again, as file, unless
    // another scan has started since the list with this ticket.
    void relist(const std::string& path, const ListedFile& file, std::uint64_t ticket);
    [[nodiscard]] bool holds(const std::string& path) const;
    [[nodiscard]] std::optional<ListedFile> find(const std::string& path) const;
    // Ok, or "Refused: PATH is not in the current results list".
    [[nodiscard]] Status check(const std::string& path) const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, ListedFile> m_files;
    std::vector<std::string> m_protected_folders;
    std::uint64_t m_last_ticket = 0;
};

}  // namespace tws
