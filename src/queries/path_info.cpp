/*
 * Answers what a path is and how large it is. A path that is not a folder is answered from one
 * status call, while a folder is walked with a visitor that adds up the file sizes. The visitor
 * and the function share the caller's cancel flag.
 */
#include "os/directory_walker.hpp"
#include "os/file_status.hpp"
#include "queries/queries.hpp"

namespace tws {

void to_json(Json& json, const PathInfo& info) {
    json = Json::object();
    json["is_dir"] = info.is_dir;
    json["size"] = info.size;
}

namespace {

// Adds up the regular files below the root; links count for nothing, and
// what cannot be read is left out.
class RegularFileBytes final : public os::WalkVisitor {
public:
    explicit RegularFileBytes(const std::atomic<bool>& cancelled) : m_cancelled(cancelled) {}

    void on_entry(const os::WalkEntry& entry) override {
        // An entry can come without a status, so that is tested before its kind and size are read.
        if (entry.depth > 0 && !entry.is_link && entry.status && entry.status->kind == os::FileKind::regular) {
            m_bytes += entry.status->size;
        }
    }
    void on_error(const os::WalkError& /*error*/) override {}
    [[nodiscard]] bool stop_requested() const override { return m_cancelled.load(std::memory_order_relaxed); }
    [[nodiscard]] std::uint64_t bytes() const { return m_bytes; }

private:
    // Held by reference, so the flag must outlive the visitor.
    const std::atomic<bool>& m_cancelled;
    std::uint64_t m_bytes = 0;
};

}  // namespace

Expected<std::optional<PathInfo>> get_path_info(const std::string& path, const std::atomic<bool>& cancelled) {
    const auto status = os::status_of(path);
    // Any failed status, not only a missing path, gives the empty answer rather than an error.
    if (!status) {
        return std::optional<PathInfo>();
    }
    if (status->kind != os::FileKind::folder) {
        return std::optional<PathInfo>(PathInfo{false, status->size});
    }
    os::WalkOptions everything;
    everything.same_file_system = false;  // the whole tree, mounts below it included
    RegularFileBytes sum(cancelled);
    os::walk_directory(path, everything, sum);
    // A cancelled walk leaves a partial sum, which must not be returned as the folder's size.
    if (cancelled.load()) {
        return Error{"path info cancelled"};
    }
    return std::optional<PathInfo>(PathInfo{true, sum.bytes()});
}

}  // namespace tws
