/*
 * Turns the scan roots into one packed list of file paths and a list of skipped items with their
 * reasons. Each root is checked first; a file root is then added directly, while a folder root
 * goes to the directory walker, which calls back into the same collector. The callbacks share both
 * lists and the current root's name, so roots are handled one after another, and the lists are
 * moved out once at the end. The filters sort their entries up front, so that the checks made
 * during the walk are binary searches.
 */
#include "scan/collect.hpp"

#include "base/error.hpp"
#include "core/path_text.hpp"
#include "os/directory_walker.hpp"
#include "os/file_status.hpp"
#include "os/trash_folders.hpp"

#include <algorithm>

namespace tws::scan {

namespace {

// Item i runs from the end of item i - 1 to its own end: with ends 3 and 5, item 1 is bytes 3 and
// 4. The index must be below ends.size().
std::string_view packed_item(const std::string& bytes, const std::vector<std::size_t>& ends, std::size_t index) {
    const std::size_t begin = index == 0 ? 0 : ends[index - 1];
    return std::string_view(bytes).substr(begin, ends[index] - begin);
}

}  // namespace

void CollectedFiles::add(std::string_view path) {
    // "/a/b.txt" splits into "/a/" and "b.txt".
    const std::size_t name_begin = last_separator(path) + 1;  // 0 without a separator
    const std::string_view folder = path.substr(0, name_begin);
    // Only the last folder stored is compared. A folder met again after another is stored a second
    // time, so different numbers do not prove different folders.
    if (m_folder_ends.empty() || packed_item(m_folder_bytes, m_folder_ends, m_folder_ends.size() - 1) != folder) {
        m_folder_bytes.append(folder);
        m_folder_ends.push_back(m_folder_bytes.size());
    }
    m_folders.push_back(static_cast<std::uint32_t>(m_folder_ends.size() - 1));
    m_name_bytes.append(path.substr(name_begin));
    m_name_ends.push_back(m_name_bytes.size());
}

std::string_view CollectedFiles::folder(std::size_t index) const {
    return packed_item(m_folder_bytes, m_folder_ends, m_folders[index]);
}

std::string_view CollectedFiles::name(std::size_t index) const { return packed_item(m_name_bytes, m_name_ends, index); }

std::string_view CollectedFiles::path(std::size_t index, std::string& buffer) const {
    // The buffer's memory is reused from call to call, and the view returned points into it.
    buffer.assign(folder(index));
    buffer.append(name(index));
    return buffer;
}

std::string CollectedFiles::operator[](std::size_t index) const {
    std::string path;
    this->path(index, path);
    return path;
}

std::string upper_case(std::string_view text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
        // The same function treats the file's extension in passes, so both sides compare in one
        // form.
        m_allowed.push_back(upper_case(extension));
    }
    std::sort(m_allowed.begin(), m_allowed.end());
    // "jpg" and "JPG" become one entry here; passes relies on the sorted order.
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

ExcludedFolders::ExcludedFolders(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (path.find('\0') == std::string::npos) m_folders.push_back(normalised_path(path));
    }
    std::sort(m_folders.begin(), m_folders.end());
    m_folders.erase(std::unique(m_folders.begin(), m_folders.end()), m_folders.end());
}

bool ExcludedFolders::is_excluded(std::string_view path) const {
    // An exact match is enough during a walk: a folder not entered leaves out everything below it.
    return !m_folders.empty() && std::binary_search(m_folders.begin(), m_folders.end(), normalised_path(path));
}

// A root can start deep inside an excluded folder, so every folder is tested as a possible parent.
bool ExcludedFolders::holds(std::string_view path) const {
    if (m_folders.empty()) return false;
    const std::string normal = normalised_path(path);
    return std::any_of(m_folders.begin(), m_folders.end(),
                       [&](const std::string& folder) { return is_within(normal, folder); });
}

namespace {

bool is_hidden(std::string_view name) { return !name.empty() && name.front() == '.'; }

// What a lossy conversion of an invalid name leaves in its place.
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// One collector serves all roots of a scan, so its lists grow across them. The progress and the
// seams are held by reference and must outlive it.
class Collector final : public os::WalkVisitor {
public:
    Collector(const ScanRequest& request, Progress& progress, const ScanSeams& seams)
        : m_filter(request.allowed_extensions),
          m_excluded(request.excluded_paths),
          m_skip_hidden(request.skip_hidden),
          m_progress(progress),
          m_seams(seams) {
        // Sizing looks at every file again; the listing's word is enough here.
        m_options.stat_listed_files = false;
    }

    void collect_root(const std::string& root) {
        if (root.find('\0') != std::string::npos) {
            return;  // no file system path can hold it; cutting it short would name another path
        }
        // Comes before the status is read, so an excluded root that cannot be read is not reported
        // either.
        if (m_excluded.holds(root)) {
            return;
        }
        const auto status = os::status_of(root);
        if (!status) {
            if (!status.error().is(ErrorCondition::not_found)) {
                skip(root, skip_cause_for_error(status.error().code));
            } else if (root.find(replacement_character) != std::string::npos) {
                skip(root, SkipReason::invalid_name);
            }
            return;
        }
        if (status->kind == os::FileKind::regular) {
            // Comes before the link and trash checks, so a root file the filter rejects is never
            // listed as skipped.
            if (os::on_pseudo_file_system(root) || !m_filter.passes(file_name(root), true)) {
                return;
            }
            // The status above follows links and shows a linked file as regular; only the link's
            // own status tells.
            const auto own = os::link_status_of(root);
            if (own && own->kind == os::FileKind::link) {
                skip(root, SkipReason::symbolic_link);
            } else if (m_trash.holds(root)) {
                skip(root, SkipReason::trash_folder);
            } else {
                m_files.add(root);
                m_progress.files_found(m_files.size());
            }
        } else if (status->kind == os::FileKind::folder) {
            if (m_trash.holds(root)) {
                skip(root, SkipReason::trash_folder);
                return;
            }
            // A root given as "." or through a link does not show the folder's real name, which
            // the trash check in enter_folder needs as a parent. If it cannot be resolved, the
            // name as given is used.
            const auto real = os::real_path(root);
            m_root_name = real ? std::string(file_name(*real)) : std::string(file_name(root));
            os::walk_directory(root, m_options, *this);
        }
    }

    void set_max_depth(std::size_t depth) { m_options.max_depth = depth; }

    void on_entry(const os::WalkEntry& entry) override {
        if (!entry.is_link && entry.depth > 0 && !(m_skip_hidden && is_hidden(file_name(entry.path)))) {
            // Files may come without a status, as the options ask; the listing's own word then
            // decides.
            const bool regular = entry.status ? entry.status->kind == os::FileKind::regular : entry.listed_file;
            // An entry whose kind is unknown because its status failed is reported, but only if
            // its name passes the filter.
            if (regular || (!entry.status && entry.status_error)) {
                if (m_filter.passes(file_name(entry.path), false)) {
                    if (regular) {
                        m_files.add(entry.path);
                        m_progress.files_found(m_files.size());
                    } else {
                        skip(entry.path, skip_cause_for_error(entry.status_error->code));
                    }
                }
            }
        }
        // Runs for every entry, including those filtered out, so progress keeps moving through
        // folders without a match.
        if (m_progress.due()) {
            m_progress.send(Phase::collecting, 1, "Collecting files... " + std::to_string(m_files.size()) + " found");
            m_progress.restart_timer();
        }
    }

    // Returning false keeps the walker out of the folder. The trash check needs the parent's name:
    // for "/r/a/b" that is "a", but directly below the root it is the root's real name.
    bool enter_folder(const os::WalkEntry& folder) override {
        const std::string_view parent =
            folder.depth == 1 ? std::string_view(m_root_name) : file_name(parent_path(folder.path));
        if (m_trash.is_trash_folder(file_name(folder.path), parent, folder.status)) {
            return false;
        }
        if ((m_skip_hidden && is_hidden(file_name(folder.path))) || m_excluded.is_excluded(folder.path)) {
            return false;
        }
        // Reached only for folders that will be entered.
        if (m_seams.before_entering_folder) {
            m_seams.before_entering_folder(folder.path);
        }
        return true;
    }

    void on_error(const os::WalkError& error) override { skip(error.path, skip_cause_for_error(error.error.code)); }

    // Moves both lists out, so no root may be collected afterwards.
    Collection finish() { return Collection{std::move(m_files), std::move(m_skipped)}; }

private:
    void skip(std::string_view path, SkipCause cause) {
        m_skipped.push_back(SkippedItem{path_text(path), std::move(cause)});
    }

    ExtensionFilter m_filter;
    ExcludedFolders m_excluded;
    bool m_skip_hidden;
    Progress& m_progress;
    const ScanSeams& m_seams;
    os::WalkOptions m_options;
    os::TrashFolders m_trash;
    std::string m_root_name;  // the real name of the folder root being walked
    CollectedFiles m_files;
    std::vector<SkippedItem> m_skipped;
};

}  // namespace

Collection collect_files(const ScanRequest& request, Progress& progress, const ScanSeams& seams) {
    Collector collector(request, progress, seams);
    if (request.scan_depth == ScanDepth::top) {
        // Depth 1 is the root's own entries, so files in subfolders are left out.
        collector.set_max_depth(1);
    }
    for (const std::string& root : request.paths) {
        collector.collect_root(root);
    }
    Collection collection = collector.finish();
    // The end of the phase is a fixed point: the window learns how many
    // files were found even when the walk took less than a throttled interval.
    progress.send(Phase::collecting, 1, "Collecting files... " + std::to_string(collection.files.size()) + " found");
    progress.restart_timer();
    return collection;
}

}  // namespace tws::scan
