#pragma once
// What the data-safety tests of the file actions share: the stamp a scan
// records of a file, marked files as a results list sends them, the three
// actions behind one call, and the texts a refused file is reported with.

#include "actions/actions.hpp"
#include "os/file_status.hpp"

#include <array>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tws::test {

enum class Action : unsigned char { trash, permanent_delete, move };

inline std::string_view action_name(Action action) {
    switch (action) {
        case Action::trash:
            return "trash";
        case Action::permanent_delete:
            return "permanent delete";
        case Action::move:
            return "move";
    }
    return "?";
}

inline constexpr std::array<Action, 3> every_action = {Action::trash, Action::permanent_delete, Action::move};

// Whether a failure is one of the refusals of a file that changed or whose
// kept copy did, alone or followed by "; " and where the file was left; or,
// where the content is compared with a kept copy, that the content differs
// (a file edited while it was read).
inline bool is_refusal(std::string_view message, bool content_compared) {
    for (const std::string_view text :
         {refusal_text(Refusal::changed_since_scan), refusal_text(Refusal::changed_during_move),
          refusal_text(Refusal::kept_copy_gone), refusal_text(Refusal::no_kept_copy)}) {
        if (message == text || message.starts_with(std::string(text) + "; ")) return true;
    }
    return content_compared && message == refusal_text(Refusal::content_differs);
}

// The stamp a scan records of the entry at path (a link is not followed).
inline FileStamp scanned_stamp(const std::string& path) {
    const auto status = os::link_status_of(path);
    if (!status) throw std::runtime_error("cannot read the status of " + path);
    return FileStamp{status->size, os::modification_seconds(*status), os::file_id_text(*status),
                     os::status_change_seconds(*status)};
}

// A marked file with its stamp and the copies of its group that stay.
// compare_content: the group was found by name and size (a quick scan).
inline FileItem marked_file(const std::string& path, const std::vector<std::string>& kept, bool compare_content) {
    FileItem item{path, scanned_stamp(path), std::vector<KeptCopy>{}, compare_content};
    for (const std::string& copy : kept) item.kept_copies->push_back(KeptCopy{copy, scanned_stamp(copy)});
    return item;
}

// Runs the action over the items; target is the destination folder of a move.
inline ActionResult run_action(Action action, const std::vector<FileItem>& items, EventSink& events,
                               const std::string& target = {}) {
    std::atomic<bool> cancel{false};
    switch (action) {
        case Action::trash:
            return delete_files(items, events, cancel);
        case Action::permanent_delete:
            return permanently_delete_files(items, events, cancel);
        case Action::move:
            return move_files_to_folder(items, target, events, cancel);
    }
    return {};
}

inline ActionResult run_action(Action action, const std::vector<FileItem>& items, const std::string& target = {}) {
    NullEventSink events;
    return run_action(action, items, events, target);
}

// A file's content, or its first limit bytes ("" when it cannot be read).
inline std::string read_file(const std::string& path, std::size_t limit = std::string::npos) {
    std::ifstream in(path, std::ios::binary);
    if (limit == std::string::npos) {
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// The home trash of the test main's private XDG_DATA_HOME.
inline std::string home_trash() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash"; }

}  // namespace tws::test
