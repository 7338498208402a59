#include "scan/collect.hpp"

#include "core/path_text.hpp"
#include "os/directory_walker.hpp"
#include "os/file_status.hpp"

#include <algorithm>

namespace tws::scan {

void CollectedFiles::add(std::string_view path) {
    m_bytes.append(path);
    m_ends.push_back(m_bytes.size());
}

std::string_view CollectedFiles::operator[](std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_bytes).substr(begin, m_ends[index] - begin);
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

class Collector final : public os::WalkVisitor {
public:
    Collector(const ScanRequest& request, Progress& progress)
        : m_filter(request.allowed_extensions), m_progress(progress) {
        // Sizing looks at every file again; the listing's word is enough here.
        m_options.stat_listed_files = false;
    }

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
                m_files.add(root);
            }
        } else if (status->kind == os::FileKind::folder) {
            os::walk_directory(root, m_options, *this);
        }
    }

    void set_max_depth(std::size_t depth) { m_options.max_depth = depth; }

    void on_entry(const os::WalkEntry& entry) override {
        const bool regular = entry.status ? entry.status->kind == os::FileKind::regular : entry.listed_file;
        if (regular && m_filter.passes(file_name(entry.path), false) &&
            !(entry.is_link && os::on_pseudo_file_system(std::string(entry.path)))) {
            m_files.add(entry.path);
        }
        if (m_progress.due()) {
            m_progress.send(5, "Collecting files... " + std::to_string(m_files.size()) + " found");
            m_progress.restart_timer();
        }
    }

    void on_error(const os::WalkError& /*error*/) override {}

    CollectedFiles finish() { return std::move(m_files); }

private:
    ExtensionFilter m_filter;
    Progress& m_progress;
    os::WalkOptions m_options;
    CollectedFiles m_files;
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
