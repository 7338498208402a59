#include "scan/collect.hpp"

#include "core/path_text.hpp"
#include "os/directory_walker.hpp"
#include "os/file_status.hpp"

#include <algorithm>
#include <tuple>

namespace tws::scan {

void CollectedFiles::add(std::string_view path) {
    m_bytes.append(path);
    m_ends.push_back(m_bytes.size());
}

std::string_view CollectedFiles::operator[](std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_bytes).substr(begin, m_ends[index] - begin);
}

void CollectedFiles::keep(const std::vector<bool>& flags) {
    CollectedFiles kept;
    for (std::size_t index = 0; index < size(); ++index) {
        if (flags[index]) {
            kept.add((*this)[index]);
        }
    }
    *this = std::move(kept);
}

std::string upper_case(std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        return to_upper(path_text(text));
    }
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

ExtensionFilter::ExtensionFilter(const std::vector<std::string>& allowed) {
    m_allowed.reserve(allowed.size());
    for (const std::string& extension : allowed) {
        m_allowed.push_back(upper_case(extension));
    }
    std::sort(m_allowed.begin(), m_allowed.end());
    m_allowed.erase(std::unique(m_allowed.begin(), m_allowed.end()), m_allowed.end());
}

bool ExtensionFilter::passes(std::string_view name, bool is_root) const {
    if (m_allowed.empty()) {
        return true;
    }
    const Extension extension = file_extension(name);
    if (!extension.present && is_root) {
        return false;
    }
    return std::binary_search(m_allowed.begin(), m_allowed.end(), upper_case(extension.text));
}

namespace {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::size_t index = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

class Collector final : public os::WalkVisitor {
public:
    Collector(const ScanRequest& request, Progress& progress)
        : m_filter(request.allowed_extensions), m_progress(progress) {}

    void collect_root(const std::string& root) {
        if (root.find('\0') != std::string::npos) {
            return;  // no file system path can hold it; cutting it short would name another path
        }
        const auto status = os::status_of(root);
        if (!status) {
            return;
        }
        if (status->kind == os::FileKind::regular) {
            if (!os::on_pseudo_file_system(root) && m_filter.passes(file_name(root), true)) {
                add(root, *status);
            }
        } else if (status->kind == os::FileKind::folder) {
            os::walk_directory(root, m_options, *this);
        }
    }

    void set_max_depth(std::size_t depth) { m_options.max_depth = depth; }

    void on_entry(const os::WalkEntry& entry) override {
        if (entry.status && entry.status->kind == os::FileKind::regular &&
            m_filter.passes(file_name(entry.path), false) &&
            !(entry.is_link && os::on_pseudo_file_system(std::string(entry.path)))) {
            add(entry.path, *entry.status);
        }
        if (m_progress.due()) {
            m_progress.send(5, "Collecting files... " + std::to_string(m_found) + " found");
            m_progress.restart_timer();
        }
    }

    void on_error(const os::WalkError& /*error*/) override {}

    CollectedFiles finish() {
        drop_repeated_files();
        return std::move(m_files);
    }

private:
    void add(std::string_view path, const os::FileStatus& status) {
        // A name that is not valid UTF-8 claims no file: it will be skipped,
        // and a valid name of the same file must still be able to take part.
        if (is_valid_utf8(path)) {
            m_identities.push_back(FileIdentity{status.device, status.inode, m_files.size()});
        }
        m_files.add(path);
        ++m_found;
    }

    // The first path met stands for a file; later paths to it take no part.
    void drop_repeated_files() {
        std::sort(m_identities.begin(), m_identities.end());
        std::vector<bool> keep(m_files.size(), true);
        bool dropped = false;
        for (std::size_t i = 1; i < m_identities.size(); ++i) {
            const auto& previous = m_identities[i - 1];
            const auto& current = m_identities[i];
            if (previous.device == current.device && previous.inode == current.inode) {
                keep[current.index] = false;
                dropped = true;
            }
        }
        m_identities = {};
        if (dropped) {
            m_files.keep(keep);
        }
    }

    ExtensionFilter m_filter;
    Progress& m_progress;
    os::WalkOptions m_options;
    CollectedFiles m_files;
    std::vector<FileIdentity> m_identities;
    std::size_t m_found = 0;
};

}  // namespace

CollectedFiles collect_files(const ScanRequest& request, Progress& progress) {
    Collector collector(request, progress);
    if (request.scan_depth == "top") {
        collector.set_max_depth(1);
    }
    for (const std::string& root : request.paths) {
        collector.collect_root(root);
    }
    return collector.finish();
}

}  // namespace tws::scan
