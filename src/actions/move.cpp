#include "actions/file_action.hpp"
#include "base/error.hpp"
#include "core/path_text.hpp"
#include "core/system.hpp"

namespace tws {

namespace {

// Enough for any real folder; past it the path fails instead of looping on.
constexpr unsigned max_name_attempts = 10000;

std::string rename_and_copy_error(const Error& rename_error, const Error& copy_error) {
    return "Rename error: " + rename_error.message + ", Copy error: " + copy_error.message;
}

// The target folder, opened once per action.
struct Target {
    os::Folder folder;
    os::FileStatus status;
    Status opened = Ok{};
    std::string path;  // as the caller named it
};

// Claims the numbered name of the given attempt, then the next ones while the
// name is taken, up to last_attempt. Answers the last try; attempt is left at
// the attempt it made.
template <typename Claim>
Status claim_free_name(std::string_view name, unsigned& attempt, const Claim& claim,
                       unsigned last_attempt = max_name_attempts) {
    Status claimed = claim(numbered_name(name, attempt));
    while (!claimed && claimed.error().is(ErrorCondition::name_taken) && attempt < last_attempt) {
        ++attempt;
        claimed = claim(numbered_name(name, attempt));
    }
    return claimed;
}

std::string not_removed_message(const Error& error) {
    return "Copied successfully but failed to remove original: " + error.message;
}

// The source of a copy made across file systems, once the copy is complete:
// set aside, checked to be the file that was copied (copied_from), then
// removed. A source that cannot be set aside stays where it is, beside its
// copy. On a failure after the set-aside, the source is back under its name.
// named_copy runs between the check and the removal and names the copy at the
// destination (its failure is reported as it is, its condition kept).
Status retire_source(const FolderEntry& source, const std::string& path, const os::FileStatus& copied_from,
                     const std::function<Status()>& name_copy) {
    auto held = set_aside(source);
    if (!held) {
        if (Status named = name_copy(); !named) return named;
        return Error{not_removed_message(held.error())};
    }
    // Saved over while it was copied: what is set aside is the new file.
    if (!still_there(source.folder, *held, copied_from)) {
        return put_back(source.folder, *held, source, path, refused(Refusal::changed_during_move));
    }
    if (Status named = name_copy(); !named) {
        return put_back(source.folder, *held, source, path, named.error());
    }
    if (const Status removed = source.folder.remove(*held); !removed) {
        return put_back(source.folder, *held, source, path, Error{not_removed_message(removed.error())});
    }
    return Ok{};
}

}  // namespace

Status move_across(const FolderEntry& source, const std::string& path, const os::Folder& target,
                   const NameAttempts& names, const Error& rename_error, PlacedEntry& placed) {
    const std::string_view name = source.name;
    unsigned attempt = names.first;
    // A name taken at every attempt stays name_taken.
    Status failure = Ok{};
    if (source.status.kind == os::FileKind::link) {
        const Status copied = claim_free_name(
            name, attempt,
            [&](const std::string& candidate) { return source.folder.copy_link(source.name, target, candidate); },
            names.last);
        if (!copied) return Error{rename_and_copy_error(rename_error, copied.error()), copied.error().condition};
        failure = retire_source(source, path, source.status, [] { return Status(Ok{}); });
        if (!failure) (void)target.remove(numbered_name(name, attempt));
        if (failure && !target.status_of(numbered_name(name, attempt), placed.status)) placed.status = {};
    } else {
        os::PendingCopy copy;
        os::FileStatus copied_from;
        const Status copied = source.folder.copy_file(source.name, source.status, target, copy, copied_from);
        if (!copied && copied.error().is(ErrorCondition::changed_meanwhile)) {
            return refused(Refusal::changed_since_scan);
        }
        if (!copied) return Error{rename_and_copy_error(rename_error, copied.error())};
        // Written to in place while it was copied: the copy may hold a mix.
        if (!untouched(copied_from, source.status)) return refused(Refusal::changed_during_move);
        // The copy's identity, read from the copy itself while it has no name.
        if (!copy.status(placed.status)) placed.status = {};
        failure = retire_source(source, path, copied_from, [&]() -> Status {
            const Status named = claim_free_name(
                name, attempt, [&](const std::string& candidate) { return copy.publish(candidate); }, names.last);
            if (named) return Ok{};
            return Error{rename_and_copy_error(rename_error, named.error()), named.error().condition};
        });
    }
    if (!failure) return failure;
    placed.name = numbered_name(name, attempt);
    return Ok{};
}

namespace {

// The folders below the target that mirror the files' own folders. Files of
// one folder come in a row, so the last one made is kept.
class MirroredFolders {
public:
    MirroredFolders(const Target& base, const std::string& base_path)
        : m_base(base), m_base_path(normalised_path(base_path)) {}

    // Whether a file in source_folder lies in the target or below it already.
    [[nodiscard]] bool holds(const std::string& source_folder) const {
        // A root as the target holds every file already.
        return system::root_length(m_base_path) == m_base_path.size() ||
               is_within(normalised_path(source_folder), m_base_path);
    }

    // The target folder for a file in source_folder (not held already); an
    // error message when a folder cannot be made.
    Expected<const Target*> for_folder(const std::string& source_folder) {
        const std::string folder = normalised_path(source_folder);
        if (m_last && m_last_folder == folder) return &*m_last;
        m_last.reset();
        Target mirrored;
        const os::Folder* parent = &m_base.folder;
        const std::size_t root = system::root_length(folder);
        std::string source_prefix = folder.substr(0, root);
        std::string_view rest = std::string_view(folder).substr(root);
        while (!rest.empty()) {
            const std::size_t slash = first_separator(rest);
            const std::string name(rest.substr(0, slash));
            source_prefix = join_path(source_prefix, name);
            os::Folder child;
            const Status opened = child.open_or_make_subfolder(*parent, name, os::folder_permissions(source_prefix));
            if (!opened) return Error{std::string(folder_not_made_message) + opened.error().message};
            mirrored.folder = std::move(child);
            parent = &mirrored.folder;
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
        mirrored.opened = mirrored.folder.status(mirrored.status);
        mirrored.path = join_path(m_base_path, std::string_view(folder).substr(root));
        if (mirrored.opened) mirrored.folder.remove_partial_copies();
        m_last = std::move(mirrored);
        m_last_folder = folder;
        return &*m_last;
    }

private:
    const Target& m_base;
    std::string m_base_path;
    std::optional<Target> m_last;
    std::string m_last_folder;
};

// On success, placed and folder_path tell where the file went.
Status move_one(const FileItem& item, const Target& base, MirroredFolders* mirrored, const ActionOptions& options,
                PlacedEntry& placed, std::string& folder_path) {
    if (split_path(item.path).name.empty()) {
        return Error{"Invalid file name"};
    }
    if (!base.opened) return Error{rename_and_copy_error(base.opened.error(), base.opened.error())};
    const Target* chosen = &base;
    if (mirrored != nullptr) {
        if (mirrored->holds(split_path(item.path).folder)) return refused(Refusal::already_there);
        auto found = mirrored->for_folder(split_path(item.path).folder);
        if (!found) return found.error();
        chosen = *found;
    }
    const Target& target = *chosen;
    if (!target.opened) return Error{rename_and_copy_error(target.opened.error(), target.opened.error())};
    FolderEntry source;
    if (const Status found = look_up(item.path, source); !found) {
        return Error{rename_and_copy_error(found.error(), found.error())};
    }
    if (Status admitted = admit(item, source.status); !admitted) return admitted;
    if (Status refusal = protection_refusal_of(options, source, item.path); !refusal) return refusal;
    os::FileStatus source_folder;
    if (source.folder.status(source_folder) && same_file(source_folder, target.status)) {
        return refused(Refusal::already_there);
    }
    unsigned attempt = 1;
    const Status renamed = claim_free_name(source.name, attempt, [&](const std::string& candidate) {
        return source.folder.rename_no_replace(source.name, target.folder, candidate);
    });
    if (renamed) {
        const std::string moved = numbered_name(source.name, attempt);
        // Swapped for another file just before the rename: that one goes back.
        if (!still_there(target.folder, moved, source.status)) {
            return put_back(target.folder, moved, source, item.path, refused(Refusal::changed_since_scan));
        }
        placed = PlacedEntry{moved, source.status};
        folder_path = target.path;
        return Ok{};
    }
    if (renamed.error().is(ErrorCondition::name_taken)) {
        return Error{rename_and_copy_error(renamed.error(), renamed.error())};
    }
    Status moved = move_across(source, item.path, target.folder, NameAttempts{attempt, max_name_attempts},
                               renamed.error(), placed);
    if (moved) folder_path = target.path;
    return moved;
}

}  // namespace

std::string numbered_name(std::string_view name, unsigned attempt) {
    if (attempt <= 1) return std::string(name);
    const std::string number = " (" + std::to_string(attempt) + ")";
    const Extension extension = file_extension(name);
    if (!extension.present) return std::string(name) + number;
    const std::string_view stem = name.substr(0, name.size() - extension.text.size() - 1);
    return std::string(stem) + number + "." + std::string(extension.text);
}

ActionResult move_files_to_folder(const std::vector<FileItem>& files, const std::string& target_dir, EventSink& events,
                                  std::atomic<bool>& cancel) {
    return move_files_to_folder(files, target_dir, MoveLayout::flat, events, cancel);
}

ActionResult move_files_to_folder(const std::vector<FileItem>& files, const std::string& target_dir, MoveLayout layout,
                                  EventSink& events, std::atomic<bool>& cancel, const ActionOptions& options) {
    cancel.store(false);
    if (!os::status_of(target_dir)) {
        ActionResult missing;
        missing.fail("", Error{"Target directory does not exist"});
        return missing;
    }
    Target target;
    target.path = target_dir;
    target.opened = target.folder.open(target_dir);
    if (target.opened) target.opened = target.folder.status(target.status);
    // What an interrupted earlier move left in this folder.
    if (target.opened) target.folder.remove_partial_copies();
    std::optional<MirroredFolders> mirrored;
    if (layout == MoveLayout::keep_structure) mirrored.emplace(target, target_dir);
    std::vector<std::pair<std::string, std::string>> renamed;
    std::vector<PlacedFile> moved;
    ActionResult result =
        run_file_action("Moving...", files, events, cancel, [&](const FileItem& item, const Announce&) {
            PlacedEntry placed;
            std::string folder;
            Status moved_one = move_one(item, target, mirrored ? &*mirrored : nullptr, options, placed, folder);
            if (!moved_one) return moved_one;
            if (placed.name != split_path(item.path).name) renamed.emplace_back(item.path, placed.name);
            moved.push_back(PlacedFile{item.path, join_path(folder, placed.name), placed.status});
            return moved_one;
        });
    result.renamed = std::move(renamed);
    result.moved = std::move(moved);
    return result;
}

}  // namespace tws
