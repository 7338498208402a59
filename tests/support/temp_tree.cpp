/*
 * Builds and removes a real folder tree for a test. The constructor gets a fresh root and hands
 * the description to add, which sorts each line into a link, hard link, file or folder and calls
 * the matching method. Entries are made in the order of their lines, so a hard link must come
 * after its file. Paths given to the methods are relative to the root and pass through path; a
 * refused change throws.
 */
#include "support/temp_tree.hpp"

#include "support/platform.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tws::test {

namespace fs = std::filesystem;

namespace {
// Returns a view into the caller's text, which must outlive it. The '\r' is dropped at the end
// only, for descriptions with Windows line endings.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("TempTree: " + what); }

// "3000*x" -> 3000 'x'; anything else stays as it is.
std::string expand_content(std::string_view content) {
    const auto star = content.find('*');
    // Exactly one character must follow the first star: "3*x" has its star at 1 and size 3, so it
    // expands to "xxx". "*x", "5*" and "2*3*x" stay literal.
    if (star != std::string_view::npos && star > 0 && star + 2 == content.size()) {
        const std::string count(content.substr(0, star));
        if (count.find_first_not_of("0123456789") == std::string::npos) {
            return std::string(std::stoull(count), content[star + 1]);
        }
    }
    return std::string(content);
}
}  // namespace

TempTree::TempTree(std::string_view description) {
    m_root = platform::make_temp_folder();
    if (m_root.empty()) fail("no temporary folder");
    add(description);
}

// Permissions come back first, since protected entries could stop the removal. Errors are dropped
// because a destructor must not throw.
TempTree::~TempTree() {
    platform::restore_permissions(m_root);
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

std::string TempTree::path(std::string_view relative) const {
    // The root alone, without a separator at its end.
    if (relative.empty()) return m_root;
    return m_root + platform::separator + platform::native(relative);
}

void TempTree::add(std::string_view description) {
    std::istringstream lines{std::string(description)};
    for (std::string raw; std::getline(lines, raw);) {
        const std::string_view line = trim(raw);
        if (line.empty()) continue;
        // The order of these tests matters. " =" also occurs in " => ", so "hard => a.txt" would
        // become a file holding "> a.txt" if the file test came first. A line with " -> " anywhere
        // is a link, even if it also has " =".
        if (auto at = line.find(" -> "); at != std::string_view::npos) {
            symlink(trim(line.substr(0, at)), trim(line.substr(at + 4)));
        } else if (auto hard = line.find(" => "); hard != std::string_view::npos) {
            hardlink(trim(line.substr(0, hard)), trim(line.substr(hard + 4)));
        } else if (auto eq = line.find(" ="); eq != std::string_view::npos) {
            const std::string_view rest = line.substr(eq + 2);
            // Only one space after "=" belongs to the syntax; further ones are content. Spaces at
            // the end went with the trim of the line.
            write(trim(line.substr(0, eq)),
                  expand_content(rest.empty() ? rest : rest.substr(rest.front() == ' ' ? 1 : 0)));
        } else if (line.back() == '/') {
            make_dir(line);
        } else {
            fail("cannot read line: " + std::string(line));
        }
    }
}

// Folders that already exist are no error, so entries can share parents in any order.
void TempTree::make_parents(std::string_view relative) {
    const fs::path parent = platform::fs_path(path(relative)).parent_path();
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) fail("cannot create " + parent.string());
}

void TempTree::write(std::string_view relative, std::string_view content) {
    make_parents(relative);
    // Binary mode keeps "\n" as one byte on Windows, so sizes match the description on each
    // platform.
    std::ofstream out(platform::fs_path(path(relative)), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // A failed open also leaves the stream in error, so this check covers it.
    if (!out) fail("cannot write " + std::string(relative));
}

void TempTree::make_dir(std::string_view relative) {
    std::error_code ec;
    fs::create_directories(platform::fs_path(path(relative)), ec);
    if (ec) fail("cannot create " + std::string(relative));
}

void TempTree::symlink(std::string_view relative, std::string_view target) {
    make_parents(relative);
    // The target is not joined to the root: it is stored as given and counts from the link's
    // folder. hardlink, in contrast, looks up its existing file from the root.
    if (!platform::make_symlink(platform::native(target), path(relative))) fail("cannot link " + std::string(relative));
}

void TempTree::hardlink(std::string_view relative, std::string_view existing_relative) {
    make_parents(relative);
    if (!platform::make_hardlink(path(existing_relative), path(relative))) {
        fail("cannot hard-link " + std::string(relative));
    }
}

void TempTree::remove(std::string_view relative) {
    std::error_code ec;
    // fs::remove answers false without an error when nothing was there, so removing a missing
    // entry throws too.
    if (!fs::remove(platform::fs_path(path(relative)), ec) || ec) fail("cannot remove " + std::string(relative));
}

void TempTree::rename(std::string_view from, std::string_view to) {
    std::error_code ec;
    // No parents are made here: the destination's folder must exist already.
    fs::rename(platform::fs_path(path(from)), platform::fs_path(path(to)), ec);
    if (ec) fail("cannot rename " + std::string(from));
}

// A file that cannot be opened reads as empty; use exists to tell the two apart.
std::string TempTree::read(std::string_view relative) const {
    std::ifstream in(platform::fs_path(path(relative)), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempTree::exists(std::string_view relative) const { return platform::entry_exists(path(relative)); }

}  // namespace tws::test
