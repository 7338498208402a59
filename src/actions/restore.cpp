#include "actions/file_action.hpp"
#include "base/error.hpp"
#include "core/path_text.hpp"
#include "os/trash_record.hpp"

namespace tws {

namespace {

// Whether the entry is still the file the action left, as far as the item
// tells it. Never a folder or a special file: the actions put away neither.
bool as_left(const RestoreItem& item, const os::FileStatus& status) {
    if (status.kind != os::FileKind::regular && status.kind != os::FileKind::link) return false;
    if (item.device && *item.device != status.device) return false;
    if (item.inode && *item.inode != status.inode) return false;
    if (item.size && *item.size != status.size) return false;
    if (item.modified && *item.modified != os::modification_seconds(status)) return false;
    return true;
}

// Opens the folder at path, first making it again with the folders above it
// that are missing. A folder that is there is opened as every action opens a
// path's folder (links followed); one made here is made and entered without
// following a link, with the permission bits of the nearest folder that is
// there.
Status open_or_make_folder(const std::string& path, os::Folder& folder) {
    std::vector<std::string> missing;
    std::string existing = path;
    os::Folder base;
    Status opened = base.open(existing);
    while (!opened && opened.error().is(ErrorCondition::not_found)) {
        FolderAndName parts = split_path(existing);
        if (parts.name.empty() || parts.name == "." || parts.name == "..") return opened;
        missing.push_back(std::move(parts.name));
        existing = std::move(parts.folder);
        opened = base.open(existing);
    }
    if (!opened) return opened;
    const unsigned mode = os::folder_permissions(existing);
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        os::Folder child;
        if (Status made = child.open_or_make_subfolder(base, *name, mode); !made) return made;
        base = std::move(child);
    }
    folder = std::move(base);
    return Ok{};
}

Error not_restored(std::string_view reason) { return Error{"not restored: " + std::string(reason)}; }

Status restore_one(const RestoreItem& item, os::FileStatus& back) {
    const FolderAndName original = split_path(item.path);
    if (original.name.empty()) return Error{"Invalid file name"};
    FolderEntry left;
    if (const Status found = look_up(item.entry, left); !found) {
        if (found.error().is(ErrorCondition::not_found)) return refused(Refusal::restore_missing);
        return not_restored(found.error().message);
    }
    if (!as_left(item, left.status)) return refused(Refusal::restore_replaced);

    os::Folder folder;
    if (const Status opened = open_or_make_folder(original.folder, folder); !opened) {
        return not_restored("its folder could not be made again (" + opened.error().message + ")");
    }
    const Status renamed = left.folder.rename_no_replace(left.name, folder, original.name);
    if (renamed) {
        // Swapped for another file just before the rename: that one goes back.
        if (!folder.status_of(original.name, back) || !same_state(back, left.status)) {
            return put_back(folder, original.name, left, item.entry, refused(Refusal::restore_replaced));
        }
    } else if (renamed.error().is(ErrorCondition::name_taken)) {
        return refused(Refusal::restore_taken);
    } else if (!renamed.error().is(ErrorCondition::other_file_system)) {
        return not_restored(renamed.error().message);
    } else {
        // A copy of a whole file is wasted on a name that is taken already;
        // the copy is named without replacing anything in any case.
        os::FileStatus there;
        if (folder.status_of(original.name, there)) return refused(Refusal::restore_taken);
        PlacedEntry placed;
        if (const Status moved = move_across(left, item.entry, folder, NameAttempts{}, renamed.error(), placed);
            !moved) {
            if (moved.error().is(ErrorCondition::name_taken)) return refused(Refusal::restore_taken);
            return not_restored(moved.error().message);
        }
        // Naming it moved its status-change time: it is listed as it is now.
        if (!folder.status_of(original.name, back) || !same_state(back, placed.status)) back = placed.status;
    }
    // Only now that the file is back: its record would name nothing.
    if (item.trashed) os::remove_trash_record(left.folder, left.name);
    return Ok{};
}

}  // namespace

std::optional<RestoreItem> restore_item(const PlacedFile& file, bool trashed) {
    const os::FileStatus& status = file.status;
    if (status.kind != os::FileKind::regular && status.kind != os::FileKind::link) return std::nullopt;
    return RestoreItem{.path = file.path,
                       .entry = file.entry,
                       .trashed = trashed,
                       .device = status.device,
                       .inode = status.inode,
                       .size = status.size,
                       .modified = os::modification_seconds(status)};
}

ActionResult restore_files(const std::vector<RestoreItem>& items, EventSink& events, std::atomic<bool>& cancel) {
    cancel.store(false);
    std::vector<PlacedFile> restored;
    ActionResult result = run_action_loop(
        restoring_label, items.size(), [&](std::size_t index) -> const std::string& { return items[index].path; },
        events, cancel,
        [&](std::size_t index, const Announce&) {
            const RestoreItem& item = items[index];
            os::FileStatus back;
            Status restored_one = restore_one(item, back);
            if (restored_one) restored.push_back(PlacedFile{item.path, item.path, back});
            return restored_one;
        });
    result.restored = std::move(restored);
    return result;
}

}  // namespace tws
