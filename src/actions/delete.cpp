#include "actions/file_action.hpp"
#include "actions/kept_copies.hpp"
#include "base/error.hpp"
#include "core/path_text.hpp"
#include "os/trash.hpp"

#include <memory>

namespace tws {

namespace {

// Before the marked file is touched: Ok when it may go, with kept holding
// the copies that count (none for a bare path, or where the person agreed to
// lose every copy); else the refusal.
Status check_kept_copies(KeptCopies& kept_copies, const FileItem& item, const FolderEntry& marked,
                         const ActionOptions& options, const Announce& announce, std::vector<KeptEntry>& kept) {
    kept.clear();
    if (item.bare) return Ok{};
    if (!item.kept_copies || item.kept_copies->empty()) {
        if (options.lose_every_copy) return Ok{};
        return refused(Refusal::no_kept_copy);
    }
    kept = kept_copies.present(item, marked);
    if (kept.empty()) return refused(Refusal::kept_copy_gone);
    if (!item.compare_content) return Ok{};
    return refusal_of(kept_copies.keep_equal(marked, kept, announce),
                      {Refusal::content_differs, Refusal::content_unreadable});
}

// A file a removal has taken off its place but not yet finished with.
class TakenFile {
public:
    TakenFile() = default;
    virtual ~TakenFile() = default;
    TakenFile(const TakenFile&) = delete;
    TakenFile& operator=(const TakenFile&) = delete;
    TakenFile(TakenFile&&) = delete;
    TakenFile& operator=(TakenFile&&) = delete;

    // Where it lies now; nullptr where the platform does not tell.
    [[nodiscard]] virtual const os::Folder* folder() const = 0;
    [[nodiscard]] virtual const std::string& name() const = 0;
    // Completes the removal; else the failure, the file back in place.
    virtual Status finish() = 0;
    // Puts the file back; answers the failure to report for reason.
    virtual Error restore(Error reason) = 0;
    // Once finished: the path it can be restored from, where the platform tells.
    [[nodiscard]] virtual std::optional<std::string> entry_path() const { return std::nullopt; }
};

// Steps both removals share. take moves the entry off its name (a failure
// comes back as its message); describe renders a failed lookup in the
// action's own words. placed gets each removed file that can be restored
// from where it went.
using Take = std::function<Expected<std::unique_ptr<TakenFile>>(const FolderEntry&, const std::string& path)>;
using Describe = std::function<std::string(const Error&, const std::string& path)>;

ActionResult run_removal(std::string_view label, const std::vector<FileItem>& files, EventSink& events,
                         std::atomic<bool>& cancel, const ActionOptions& options, const Describe& describe,
                         const Take& take, std::vector<PlacedFile>& placed) {
    KeptCopies kept_copies;
    return run_file_action(
        label, files, events, cancel,  // the first step that fails gives the item its answer
        [&](const FileItem& item, const Announce& announce) -> Status {
            FolderEntry entry;
            if (const Status found = look_up(item.path, entry); !found) {
                return Error{describe(found.error(), item.path)};
            }
            if (Status admitted = admit(item, entry.status); !admitted) {
                return admitted;
            }
            if (Status refusal = protection_refusal_of(options, entry, item.path); !refusal) return refusal;
            std::vector<KeptEntry> kept;
            if (Status refused = check_kept_copies(kept_copies, item, entry, options, announce, kept); !refused) {
                return refused;
            }
            auto taken = take(entry, item.path);
            if (!taken) return taken.error();
            TakenFile& file = **taken;
            if (file.folder() != nullptr && !still_there(*file.folder(), file.name(), entry.status)) {
                return file.restore(refused(Refusal::changed_since_scan));
            }
            if (!kept.empty() && !KeptCopies::still_kept(kept)) {
                return file.restore(refused(Refusal::kept_copy_gone));
            }
            Status finished = file.finish();
            // The entry was checked to be the file looked up: the same state.
            if (auto left = file.entry_path(); finished && left) {
                placed.push_back(PlacedFile{item.path, std::move(*left), entry.status});
            }
            return finished;
        });
}

// Permanent deletion: the file waits under a private name in its own folder
// until it is unlinked.
class HeldFile final : public TakenFile {
public:
    HeldFile(const FolderEntry& entry, std::string path, std::string held)
        : m_entry(entry), m_path(std::move(path)), m_held(std::move(held)) {}
    [[nodiscard]] const os::Folder* folder() const override { return &m_entry.folder; }
    [[nodiscard]] const std::string& name() const override { return m_held; }
    Status finish() override {
        const Status removed = m_entry.folder.remove(m_held);
        if (removed) return Ok{};
        return restore(Error{"OS Error: " + removed.error().message});
    }
    Error restore(Error reason) override {
        return put_back(m_entry.folder, m_held, m_entry, m_path, std::move(reason));
    }

private:
    const FolderEntry& m_entry;
    std::string m_path;
    std::string m_held;
};

// To the trash: the file is in its place there, with its record, at once.
class TrashedFile final : public TakenFile {
public:
    TrashedFile(const FolderEntry& entry, std::string path, os::TrashedEntry trashed)
        : m_entry(entry), m_path(std::move(path)), m_trashed(std::move(trashed)) {}
    [[nodiscard]] const os::Folder* folder() const override {
        return m_trashed.located() ? &m_trashed.folder() : nullptr;
    }
    [[nodiscard]] const std::string& name() const override { return m_trashed.name(); }
    Status finish() override { return Ok{}; }
    // A file the trash took by mistake (a newer one swapped in) leaves it
    // again, under its own name or a free numbered one beside it.
    Error restore(Error reason) override {
        const std::string where_now = "in the trash as " + path_text(m_trashed.name());
        return put_back([&](const std::string& name) { return m_trashed.put_back(m_entry.folder, name); }, where_now,
                        m_entry, m_path, std::move(reason));
    }
    [[nodiscard]] std::optional<std::string> entry_path() const override {
        if (!m_trashed.located()) return std::nullopt;
        const std::string folder = m_trashed.folder().current_path();
        if (folder.empty()) return std::nullopt;
        return join_path(folder, m_trashed.name());
    }

private:
    const FolderEntry& m_entry;
    std::string m_path;
    os::TrashedEntry m_trashed;
};

}  // namespace

ActionResult delete_files(const std::vector<FileItem>& files, EventSink& events, std::atomic<bool>& cancel,
                          const ActionOptions& options) {
    cancel.store(false);
    std::vector<PlacedFile> placed;
    ActionResult result = run_removal(
        "Moving to Trash...", files, events, cancel, options,
        [](const Error& error, const std::string& path) {
            return "Failed to move to trash: " + error_at(error, path_text(path)).message;
        },
        [](const FolderEntry& entry, const std::string& path) -> Expected<std::unique_ptr<TakenFile>> {
            auto trashed = os::move_to_trash(entry.folder, entry.name, path);
            if (!trashed) return Error{"Failed to move to trash: " + trashed.error().message};
            return std::unique_ptr<TakenFile>(std::make_unique<TrashedFile>(entry, path, std::move(*trashed)));
        },
        placed);
    result.trashed = std::move(placed);
    return result;
}

ActionResult permanently_delete_files(const std::vector<FileItem>& files, EventSink& events, std::atomic<bool>& cancel,
                                      const ActionOptions& options) {
    cancel.store(false);
    // Nothing deleted for good can be restored.
    std::vector<PlacedFile> unused;
    return run_removal(
        "Permanently Deleting...", files, events, cancel, options,
        [](const Error& error, const std::string&) { return "OS Error: " + error.message; },
        [](const FolderEntry& entry, const std::string& path) -> Expected<std::unique_ptr<TakenFile>> {
            auto held = set_aside(entry);
            if (!held) return Error{"OS Error: " + held.error().message};
            return std::unique_ptr<TakenFile>(std::make_unique<HeldFile>(entry, path, std::move(*held)));
        },
        unused);
}

}  // namespace tws
