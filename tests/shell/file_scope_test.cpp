// The page's file scope on real trees: what may be made or written, and that
// nothing lands outside it, also while a folder is swapped for a link.

#include "shell/file_scope.hpp"

#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <atomic>
#include <cstdio>  // renameat2
#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace {

using tws::test::TempTree;
namespace fs = std::filesystem;

// nullopt when done, else the message.
std::optional<std::string> error_text(const tws::Status& status) {
    // Turning a Status into an optional lets one EXPECT_EQ check either success or the exact
    // message. The explicit optional in the last branch gives the conditional its type, since
    // nullopt alone has no string to hold.
    return status ? std::nullopt : std::optional<std::string>(status.error().message);
}

// Lists what is below a folder at any depth, folders included, as paths relative to it. The
// iterator does not descend into linked folders by default, so a link counts as one entry. The set
// makes the result independent of the order in which the file system lists entries.
std::set<std::string> entries_below(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

// Expected text of a failure that comes from the system and not from the scope check: the error's
// text, then a colon and the path as the caller gave it.
std::string os_error(int code, const std::string& path) { return tws::os_error_text(code) + ": " + path; }

TEST(FileScope, WritesOnlyWhereTheScopeReachesAsTheWalkFindsIt) {
    TempTree tree(R"(
        home/docs/a.txt = a
        home/.bashrc = old
        home/.config/app/settings = old
        home/in -> docs
        home/out -> ../outside
        home/cfg -> .config
        outside/chosen.csv = x
        outside/other.csv = y
        outside/picked/
        homeless/
    )");
    // These two links have absolute targets, which depend on where the tree was made, so they are
    // added after it exists.
    tree.symlink("home/in_abs", tree.path("home/docs"));
    tree.symlink("home/out_abs", tree.path("outside"));
    shell::FileScope scope;
    scope.set_home(tree.path("home"));
    // A file grant covers that one path and not its folder: outside/other.csv stays refused, also
    // when spelled outside/chosen.csv/../other.csv. The tree grant on the next line covers new
    // names below the folder.
    scope.allow_file(tree.path("outside/chosen.csv"));
    scope.allow_tree(tree.path("outside/picked"));
    // An explicit grant goes before the rule on hidden entries in home, but for this file alone:
    // .config/app/settings is still refused below.
    scope.allow_file(tree.path("home/.config/report.csv"));  // chosen in a save dialog

    // The refusal quotes the path as it was passed in, dots and links included, not the place it
    // leads to.
    const auto refused = [](const std::string& path) { return shell::scope_error_text(path); };
    // As text this path climbs back to home/decoy, which is in scope, but a system call stops
    // reading at the NUL and would open outside/x.txt. The check and the write would then mean
    // different files, so a NUL is refused with a message of its own.
    const std::string nul_path = tree.path("outside/x.txt") + std::string(1, '\0') + "/../../home/decoy";
    struct Case {
        std::string path;
        std::optional<std::string> error;  // nullopt: written
        std::string lands;                 // where the bytes must be, when written
    };
    // The cases share one tree and one scope and run in order. The homeless folder begins with the
    // same letters as home, so a check by plain string prefix would let it through; the scope has
    // to compare whole path components.
    const Case cases[] = {
        {tree.path("home/docs/new.txt"), std::nullopt, "home/docs/new.txt"},
        {tree.path("home/docs/../docs/b.txt"), std::nullopt, "home/docs/b.txt"},
        // Links that stay below the root are followed, relative or absolute.
        {tree.path("home/in/c.txt"), std::nullopt, "home/docs/c.txt"},
        {tree.path("home/in_abs/d.txt"), std::nullopt, "home/docs/d.txt"},
        {tree.path("home/.config/report.csv"), std::nullopt, "home/.config/report.csv"},
        {tree.path("outside/chosen.csv"), std::nullopt, "outside/chosen.csv"},
        {tree.path("outside/picked/new.txt"), std::nullopt, "outside/picked/new.txt"},
        {nul_path, std::string(shell::nul_in_path_text), ""},
        {tree.path("home/out/x.txt"), refused(tree.path("home/out/x.txt")), ""},
        {tree.path("home/out_abs/x.txt"), refused(tree.path("home/out_abs/x.txt")), ""},
        {tree.path("home/../outside/x.txt"), refused(tree.path("home/../outside/x.txt")), ""},
        {tree.path("outside/other.csv"), refused(tree.path("outside/other.csv")), ""},
        {tree.path("outside/chosen.csv/../other.csv"), refused(tree.path("outside/chosen.csv/../other.csv")), ""},
        {tree.path("homeless/x.txt"), refused(tree.path("homeless/x.txt")), ""},
        {"relative.txt", refused("relative.txt"), ""},
        // The hidden entries directly in home, however they are reached.
        {tree.path("home/.bashrc"), refused(tree.path("home/.bashrc")), ""},
        {tree.path("home/.config/app/settings"), refused(tree.path("home/.config/app/settings")), ""},
        {tree.path("home/cfg/app/settings"), refused(tree.path("home/cfg/app/settings")), ""},
        {tree.path("home/docs/../.bashrc"), refused(tree.path("home/docs/../.bashrc")), ""},
        // A missing folder then "..": where it leads cannot be checked.
        {tree.path("home/missing/../docs/e.txt"), refused(tree.path("home/missing/../docs/e.txt")), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_text(scope.write_file(c.path, "new")), c.error) << c.path;
        // The bytes are looked for where the path really leads: home/in/c.txt goes through the
        // link, so its text must be in home/docs/c.txt.
        if (!c.error) {
            EXPECT_EQ(tree.read(c.lands), "new") << c.path;
        }
    }
    // A full listing also catches a stray file under a name no case thought of, for instance x.txt
    // written through home/out. Just picked/new.txt may have been added.
    EXPECT_EQ(entries_below(tree.path("outside")),
              (std::set<std::string>{"chosen.csv", "other.csv", "picked", "picked/new.txt"}));
    // The listing cannot show an overwritten file, so the contents of the refused targets are
    // compared as well.
    EXPECT_EQ(tree.read("outside/other.csv"), "y");
    EXPECT_EQ(tree.read("home/.bashrc"), "old");
    EXPECT_EQ(tree.read("home/.config/app/settings"), "old");
    // A refused write must leave nothing behind, not even the missing folder its path went
    // through.
    EXPECT_FALSE(tree.exists("home/missing"));
    EXPECT_FALSE(tree.exists("homeless/x.txt"));
}

// A file too large for one message: the first piece replaces it, the rest are
// added, each checked as a whole write is; a piece never starts a file.
TEST(FileScope, AppendsPiecesOnlyToARegularFileInScope) {
    TempTree tree(R"(
        home/docs/old.csv = an older report
        home/docs/sub/
        home/.bashrc = old
        home/link.csv -> docs/old.csv
        outside/chosen.csv = x
        outside/other.csv = y
    )");
    // Asserted, because without the FIFO the append below would fail with ENOENT and no longer
    // test the case it is there for.
    ASSERT_EQ(::mkfifo(tree.path("home/docs/fifo").c_str(), 0600), 0);
    shell::FileScope scope;
    scope.set_home(tree.path("home"));
    scope.allow_file(tree.path("outside/chosen.csv"));

    // One file that exists with longer text, one that does not exist yet and one granted by name.
    // The old report shows that write_file() truncates: if it merely wrote over the start, the
    // rest of the old text would stand between the first piece and the second.
    for (const char* file : {"home/docs/old.csv", "home/docs/new.csv", "outside/chosen.csv"}) {
        const std::string path = tree.path(file);
        ASSERT_EQ(error_text(scope.write_file(path, "a,b\n")), std::nullopt) << file;
        ASSERT_EQ(error_text(scope.append_file(path, "1,2\n")), std::nullopt) << file;
        ASSERT_EQ(error_text(scope.append_file(path, "3,4")), std::nullopt) << file;
        EXPECT_EQ(tree.read(file), "a,b\n1,2\n3,4") << file;
    }

    const auto refused = [](const std::string& path) { return shell::scope_error_text(path); };
    // The first four are in scope and fail with the system's error; the last two are stopped by
    // the scope and get its text. home/link.csv leads to a file that could be appended to
    // directly, yet it gives ELOOP, because a link as the last component is not followed.
    const std::pair<std::string, std::string> failures[] = {
        {tree.path("home/docs/missing.csv"), os_error(ENOENT, tree.path("home/docs/missing.csv"))},
        {tree.path("home/link.csv"), os_error(ELOOP, tree.path("home/link.csv"))},
        {tree.path("home/docs/sub"), os_error(EISDIR, tree.path("home/docs/sub"))},
        // Nobody reads the FIFO: refused at once rather than waiting for a reader.
        {tree.path("home/docs/fifo"), os_error(ENXIO, tree.path("home/docs/fifo"))},
        {tree.path("home/.bashrc"), refused(tree.path("home/.bashrc"))},
        {tree.path("outside/other.csv"), refused(tree.path("outside/other.csv"))},
    };
    for (const auto& [path, error] : failures) {
        EXPECT_EQ(error_text(scope.append_file(path, "z")), error) << path;
    }
    EXPECT_FALSE(tree.exists("home/docs/missing.csv"));
    EXPECT_EQ(tree.read("home/.bashrc"), "old");
    EXPECT_EQ(tree.read("outside/other.csv"), "y");
}

TEST(FileScope, MakesFoldersOnlyWhereThePathNamesThem) {
    TempTree tree(R"(
        home/docs/
        home/out -> ../outside
        outside/picked/
    )");
    shell::FileScope scope;
    scope.set_home(tree.path("home"));
    scope.allow_tree(tree.path("outside/picked"));

    const auto refused = [](const std::string& path) { return shell::scope_error_text(path); };
    // Climbs from a folder outside back into home by text.
    const std::string dotdot_escape = tree.path("outside/made-by-dotdot/sub/../../../home/decoy");
    // Begins inside the granted tree, so its first folders would be allowed by themselves. The
    // four ".." undo sub, made, picked and outside, and the path ends at home/decoy.
    const std::string picked_escape = tree.path("outside/picked/made/sub/../../../../home/decoy");
    struct Case {
        std::string path;
        bool recursive;
        std::optional<std::string> error;
    };
    // The flag decides what counts as failure: home/docs exists, which is fine with recursive set
    // and EEXIST without it. home/two/three needs its parent made first, so without the flag it
    // gives ENOENT.
    const Case cases[] = {
        {tree.path("home/new/deeper"), true, std::nullopt},
        {tree.path("home/docs/one"), false, std::nullopt},
        {tree.path("home/docs"), true, std::nullopt},
        {tree.path("outside/picked/a/b"), true, std::nullopt},
        {tree.path("home/docs"), false, os_error(EEXIST, tree.path("home/docs"))},
        {tree.path("home/two/three"), false, os_error(ENOENT, tree.path("home/two/three"))},
        {dotdot_escape, true, refused(dotdot_escape)},
        {picked_escape, true, refused(picked_escape)},
        {tree.path("home/made/sub/../../docs/z"), true, refused(tree.path("home/made/sub/../../docs/z"))},
        {tree.path("home/out/made"), true, refused(tree.path("home/out/made"))},
        {tree.path("home/.local/share/x"), true, refused(tree.path("home/.local/share/x"))},
        {tree.path("home/x") + std::string(1, '\0') + "/../../outside/y", true, std::string(shell::nul_in_path_text)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_text(scope.make_directory(c.path, c.recursive)), c.error) << c.path;
    }
    EXPECT_TRUE(fs::is_directory(tree.path("home/new/deeper")));
    EXPECT_TRUE(fs::is_directory(tree.path("home/docs/one")));
    EXPECT_TRUE(fs::is_directory(tree.path("outside/picked/a/b")));
    // Neither made-by-dotdot nor picked/made may show up here: a path that is refused because of
    // its later part must not have had its first folders made.
    EXPECT_EQ(entries_below(tree.path("outside")), (std::set<std::string>{"picked", "picked/a", "picked/a/b"}));
    EXPECT_FALSE(tree.exists("home/made"));
    // The plain call that failed with ENOENT must not have made the parent either.
    EXPECT_FALSE(tree.exists("home/two"));
    EXPECT_FALSE(tree.exists("home/.local"));
    EXPECT_FALSE(tree.exists("home/decoy"));
}

TEST(FileScope, AFolderSwappedForALinkMeanwhileLeadsNothingOutside) {
    TempTree tree(R"(
        home/swap/
        home/spare -> ../outside
        outside/
    )");
    shell::FileScope scope;
    scope.set_home(tree.path("home"));
    // Both names lie directly in home, so the link's relative target ../outside means the same
    // folder whichever of the two names the link has at the moment.
    const std::string swap = tree.path("home/swap");
    const std::string spare = tree.path("home/spare");

    // Atomic, because the main thread sets it while the swapper reads it.
    std::atomic<bool> stop{false};
    // Because the exchange is one step, both names exist at every moment, and a call on home/swap
    // meets either the real folder or the link out of home. A scope that checked the path first
    // and opened it by name afterwards could check the folder and then write through the link.
    std::thread swapper([&] {
        while (!stop.load()) {
            // The folder and the link trade places in one step.
            ::renameat2(AT_FDCWD, swap.c_str(), AT_FDCWD, spare.c_str(), RENAME_EXCHANGE);
        }
    });
    int written = 0;
    // Each round uses new names, such as f7 and d7/e, so every call has something to create.
    // Single calls may fail when they meet the link; this is expected, and they are just not
    // counted.
    for (int i = 0; i < 3000; ++i) {
        const std::string name = std::to_string(i);
        written += scope.write_file(swap + "/f" + name, "x") ? 1 : 0;
        written += scope.make_directory(swap + "/d" + name + "/e", true) ? 1 : 0;
    }
    // The swapper has to be stopped and joined before the tree is examined, or the names would
    // still be moving. Leaving the test before the join would end the process, since a std::thread
    // must not be destroyed while joinable.
    stop = true;
    swapper.join();
    EXPECT_EQ(entries_below(tree.path("outside")), std::set<std::string>{});
    // Guards against an empty proof: if every call had been refused, nothing could have landed
    // outside anyway.
    EXPECT_GT(written, 0);
}

}  // namespace
