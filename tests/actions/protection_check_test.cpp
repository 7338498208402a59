// The check every action makes of the entry it opened: each kind of protected
// location refused in its own words, on a fixture tree.

#include "actions/actions.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

namespace tws {
namespace {

using test::TempTree;

// The system's own files stand in a folder of the tree.
class FixtureSystem final : public os::SystemLocations {
public:
    // The folder must be given as a real path, because it is compared as text with the real paths
    // that owner_of receives.
    explicit FixtureSystem(std::string folder) : m_folder(std::move(folder)) {}
    // Stands in for a lookup of the system's packages: a path that begins with the folder counts
    // as owned by a package, and other paths as unprotected.
    [[nodiscard]] os::Protection owner_of(std::string_view real_path) const override {
        return real_path.starts_with(m_folder) ? os::Protection::package : os::Protection::none;
    }

private:
    std::string m_folder;
};

// One file for each kind of protection, and one free file to show that the check does not simply
// refuse everything. The repository is not set up anywhere: it has to be recognised from the tree
// itself.
TEST(ProtectionCheck, RefusesEachProtectedLocationInItsOwnWords) {
    TempTree tree("sys/lib.so = 1\nrepo/.git/objects/o = 1\nkeep/a.jpg = 1\nfree/b.jpg = 1\n");
    // Resolved first, since the temporary folder may itself be reached through a symbolic link,
    // and the prefix comparison in FixtureSystem would then never match.
    const std::string system_folder = os::real_path(tree.path("sys")).value();
    const ProtectionCheck check = protection_check(std::make_shared<const os::ProtectedLocations>(
        std::make_shared<FixtureSystem>(system_folder), std::vector<std::string>{tree.path("keep")}));
    const struct {
        const char* path;
        // Empty means that the check has no objection.
        std::optional<Refusal> refusal;
    } cases[] = {
        {"sys/lib.so", Refusal::protected_system},
        {"repo/.git/objects/o", Refusal::protected_repository},
        {"keep/a.jpg", Refusal::protected_chosen},
        {"free/b.jpg", std::nullopt},
    };
    for (const auto& c : cases) {
        // The check is given the opened parent folder and the entry's name in it, besides the full
        // path, just as an action would hold them.
        os::Folder folder;
        const auto name = folder.open_parent_of(tree.path(c.path));
        // Has to end the test on failure, because the name is dereferenced on the next line.
        ASSERT_TRUE(name) << c.path;
        EXPECT_EQ(check(folder, *name, tree.path(c.path)), c.refusal) << c.path;
    }
    // The mapping from a kind of protection to its refusal, tested directly, without a file.
    EXPECT_EQ(protection_refusal(os::Protection::package), Refusal::protected_system);
}

// Every action asks the check of the entry it opened, whatever it was sent,
// before it does anything to it.
TEST(ProtectionCheck, EveryActionRefusesAProtectedFileAndLeavesItAsItWas) {
    using Run = std::function<ActionResult(const std::vector<FileItem>&, const ProtectionCheck&, const TempTree&)>;
    NullEventSink sink;
    std::atomic<bool> cancel{false};
    // Each wrapper gives its action the same signature, so that one loop can run them all. They
    // hold the sink and the cancel flag by reference, and only the move needs the tree, for its
    // target folder.
    const std::vector<std::pair<std::string, Run>> actions = {
        {"delete_files",
         [&](const auto& files, const auto& check, const TempTree&) {
             return delete_files(files, sink, cancel, ActionOptions{.lose_every_copy = true, .protection = check});
         }},
        {"permanently_delete_files",
         [&](const auto& files, const auto& check, const TempTree&) {
             return permanently_delete_files(files, sink, cancel,
                                             ActionOptions{.lose_every_copy = true, .protection = check});
         }},
        {"move_files_to_folder",
         [&](const auto& files, const auto& check, const TempTree& tree) {
             // The flat layout places files directly in the target, so a file moved by mistake
             // would appear as target/lib.so, which is looked for at the end.
             return move_files_to_folder(files, tree.path("target"), MoveLayout::flat, sink, cancel,
                                         ActionOptions{.lose_every_copy = false, .protection = check});
         }},
        {"link_files",
         [&](const auto& files, const auto& check, const TempTree&) {
             return link_files(files, sink, cancel, LinkOptions{.mode = LinkMode::hard_link, .protection = check});
         }},
    };
    // A fresh tree for each action keeps the effects of one from hiding those of the next. The
    // check is rebuilt as well, because it holds paths of that tree.
    for (const auto& [name, run] : actions) {
        SCOPED_TRACE(name);
        // All files have the same content, so the comparison with the kept copy, switched on
        // below, gives no other ground for refusing them.
        TempTree tree("sys/lib.so = same\nrepo/.git/objects/o = same\nkeep/a.jpg = same\nfree/b.jpg = same\ntarget/\n");
        const ProtectionCheck check = protection_check(std::make_shared<const os::ProtectedLocations>(
            std::make_shared<FixtureSystem>(os::real_path(tree.path("sys")).value()),
            std::vector<std::string>{tree.path("keep")}));
        std::vector<FileItem> files;
        for (const char* path : {"sys/lib.so", "repo/.git/objects/o", "keep/a.jpg"}) {
            // The kept copy is the one unprotected file, so only the location of the marked file
            // itself can call for a refusal.
            files.push_back(FileItem{.path = tree.path(path),
                                     .stamp = {},
                                     .kept_copies = std::vector{KeptCopy{tree.path("free/b.jpg"), {}}},
                                     .compare_content = true,
                                     .bare = false});
        }

        const ActionResult result = run(files, check, tree);

        EXPECT_TRUE(result.successful.empty());
        // The failures come in the order the files were sent, each with the text of its own kind
        // of protection.
        EXPECT_EQ(result.failed, (std::vector<std::pair<std::string, std::string>>{
                                     {files[0].path, std::string(refusal_text(Refusal::protected_system))},
                                     {files[1].path, std::string(refusal_text(Refusal::protected_repository))},
                                     {files[2].path, std::string(refusal_text(Refusal::protected_chosen))},
                                 }));
        // The tree reads by relative path, so the root and one separator are cut off: with root
        // "/tmp/t", "/tmp/t/sys/lib.so" becomes "sys/lib.so". Equal content would not reveal a
        // hard link, hence the link count below.
        for (const FileItem& file : files) EXPECT_EQ(tree.read(file.path.substr(tree.root().size() + 1)), "same");
        // No link was made to the copy kept either.
        EXPECT_EQ(std::filesystem::hard_link_count(tree.path("free/b.jpg")), 1U);
        EXPECT_FALSE(tree.exists("target/lib.so"));
    }
}

}  // namespace
}  // namespace tws
