#pragma once
// Real files in a temporary folder, built from a short description so a test
// case reads as its data, and removed again when the tree goes out of scope.
//
// Description, one entry per line (blank lines ignored):
//   "docs/"                 a folder
//   "docs/a.txt = hello"    a file with the text after " = " (no newline added)
//   "docs/b.bin = 3000*x"   a file of 3000 bytes 'x' (N*c repeats one character)
//   "docs/empty ="          an empty file
//   "ln -> docs/a.txt"      a symbolic link with that target (relative, as given)
//   "hard => docs/a.txt"    a hard link to a file of the tree
// Parent folders are created as needed.

#include "core/event_sink.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace tws::test {

class TempTree {
public:
    explicit TempTree(std::string_view description = {});
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The tree's root folder, absolute, without a trailing "/".
    [[nodiscard]] const std::string& root() const { return m_root; }
    // root() + "/" + relative.
    [[nodiscard]] std::string path(std::string_view relative) const;

    void add(std::string_view description);
    void write(std::string_view relative, std::string_view content);
    void make_dir(std::string_view relative);
    void symlink(std::string_view relative, std::string_view target);
    void hardlink(std::string_view relative, std::string_view existing_relative);
    // Removes a file, an empty folder or a link (not its target); renames over
    // an existing file. Both fail the test when the system refuses.
    void remove(std::string_view relative);
    void rename(std::string_view from, std::string_view to);
    [[nodiscard]] std::string read(std::string_view relative) const;
    [[nodiscard]] bool exists(std::string_view relative) const;

private:
    void make_parents(std::string_view relative);
    std::string m_root;
};

// Runs body in a forked child that has dropped to the unprivileged user
// "nobody" (when running as root), so permission bits really stop it, and
// answers what the child saw: the value body returned. Compare it with the
// expected value, so a failure shows the child's own results. When the child
// could not run body to the end, the answer is {"child failed": reason}.
// body runs in the child: no test assertions in it.
Json run_unprivileged(const std::function<Json()>& body);

// Makes a path reachable for "nobody": the folders from root down get o+rx.
void open_to_others(const std::string& path);

// The error text of opening a file that does not exist.
std::string missing_file_text();

// Runs body while the file at path cannot be opened for reading, and answers
// what body returned: on Linux the file loses its rights for others and body
// runs as "nobody" (run_unprivileged); on Windows, which has no such user for
// a test, another handle holds the file open without sharing it.
Json run_with_file_unreadable(const std::string& path, const std::function<Json()>& body);

// The error text of that failed open: "Permission denied (os error 13)" on
// Linux, the sharing violation on Windows.
std::string unreadable_file_text();

}  // namespace tws::test
