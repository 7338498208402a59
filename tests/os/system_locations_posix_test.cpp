// The Linux system's own files, on a fixture tree that stands for "/": its
// folders, its package lists, links that fold /lib into /usr, and Flatpak.

#include "os/linux/system_locations.hpp"
#include "protection_cases.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace tws::os {
namespace {

using test::expect_reasons;
using test::ProtectionCase;
using tws::test::TempTree;

// A file named in a package list is package even inside a system folder: usr/lib/libx.so is
// package, while usr/local/bin/tool, which no list names, is system.
TEST(LinuxSystemLocations, PackagesSystemFoldersAndFlatpakOnAFixtureRoot) {
    TempTree tree(R"(
        sys/usr/lib/libx.so = 1
        sys/usr/lib/libfolded.so = 1
        sys/usr/local/bin/tool = 1
        sys/etc/passwd = 1
        sys/boot/vmlinuz = 1
        sys/opt/app/run = 1
        sys/lib64/ld.so = 1
        sys/libexec/helper = 1
        sys/var/cache/apt/pkg = 1
        sys/var/lib/flatpak/app/x = 1
        sys/var/tmp/scratch = 1
        sys/var/tmpfiles/y = 1
        sys/usrlocal/z = 1
        sys/srv/site/index.html = 1
        sys/home/me/listed.txt = 1
        sys/home/me/photo.jpg = 1
        sys/home/me/.local/share/flatpak/repo/objects/o = 1
        sys/home/me/.local/share/other = 1
        sys/top.txt = 1
        sys/lib -> usr/lib
        outside/a.txt = 1
        outside/usr-lib -> ../sys/usr/lib
    )");
    // Lists name paths from the system's root, so /usr/lib/libx.so has to match
    // sys/usr/lib/libx.so in the tree. The folders /usr and /usr/lib are listed too, but a listed
    // folder does not pass its reason on to what lies in it.
    tree.write("sys/var/lib/dpkg/info/libx.list",
               "/.\n/usr\n/usr/lib\n/usr/lib/libx.so\n/lib/libfolded.so\n/home/me/listed.txt\n");
    tree.write("sys/var/lib/dpkg/info/other:amd64.list", "/usr/share/doc/other");
    tree.write("sys/var/lib/dpkg/info/libx.md5sums", "d41d8  /home/me/photo.jpg\n");
    LinuxSystemLayout layout;
    layout.root = tree.path("sys");
    layout.package_lists = tree.path("sys/var/lib/dpkg/info");
    // The Flatpak store of a user is found through the home folder: .local/share/flatpak counts as
    // system, its neighbour .local/share/other does not.
    layout.home = tree.path("sys/home/me");
    const ProtectedLocations rules(std::make_shared<LinuxSystemLocations>(layout), {});

    // Some paths narrowly miss a rule, so folder names must be compared whole: usrlocal is not
    // usr, and tmpfiles is not the exempt var/tmp, so var/tmpfiles/y stays system.
    const ProtectionCase cases[] = {
        {"sys/usr/lib/libx.so", "package"},
        // Listed as /lib/libfolded.so; /lib is a link to usr/lib.
        {"sys/usr/lib/libfolded.so", "package"},
        {"sys/lib/libfolded.so", "package"},
        {"sys/home/me/listed.txt", "package"},
        {"sys/usr/local/bin/tool", "system"},
        {"sys/etc/passwd", "system"},
        {"sys/boot/vmlinuz", "system"},
        {"sys/opt/app/run", "system"},
        {"sys/lib64/ld.so", "system"},
        {"sys/libexec/helper", "system"},
        {"sys/var/cache/apt/pkg", "system"},
        {"sys/var/lib/flatpak/app/x", "system"},
        {"sys/srv/site/index.html", "system"},
        {"sys/var/tmpfiles/y", "system"},
        {"sys/home/me/.local/share/flatpak/repo/objects/o", "system"},
        // A link to the system's folder is still that folder.
        {"outside/usr-lib/libx.so", "package"},
        {"sys/var/tmp/scratch", ""},
        {"sys/usrlocal/z", ""},
        // Only .list files name a package's files.
        {"sys/home/me/photo.jpg", ""},
        {"sys/home/me/.local/share/other", ""},
        {"sys/top.txt", ""},
        {"outside/a.txt", ""},
    };
    expect_reasons(rules, tree, cases);
}

// The list folder is never created: that must read as no packages, not as a failure that drops the
// folder rules. owner_of is asked directly, without the repository and chosen rules.
TEST(LinuxSystemLocations, WithoutAPackageDatabaseTheFoldersStillCount) {
    TempTree tree("sys/usr/bin/ls = 1\nsys/data/x = 1\n");
    LinuxSystemLayout layout;
    layout.root = tree.path("sys");
    layout.package_lists = tree.path("sys/var/lib/dpkg/info");
    const LinuxSystemLocations system(layout);
    EXPECT_EQ(system.owner_of(tree.path("sys/usr/bin/ls")), Protection::system);
    EXPECT_EQ(system.owner_of(tree.path("sys/data/x")), Protection::none);
}

TEST(LinuxSystemLocations, TheRunningSystemsOwnFiles) {
    // Only read: nothing here is opened for writing.
    const ProtectedLocations rules({});
    // Only none is ruled out, since package or system depends on the package lists of the machine
    // that runs the test.
    EXPECT_NE(rules.of_path("/usr/bin/env"), Protection::none);
    EXPECT_NE(rules.of_path("/etc/hostname"), Protection::none);
    EXPECT_EQ(rules.of_path("/tmp/twinsweep-not-there/a.txt"), Protection::none);
}

// of_entry looks at two places, where the opened folder is now and the path given, and either one
// is enough to protect.
TEST(ProtectedLocations, AFolderMovedAfterItWasOpenedIsJudgedWhereItIsNow) {
    TempTree tree("keep/\nfree/sub/a = 1\nfree/other/b = 1\n");
    const ProtectedLocations rules(nullptr, {tree.path("keep")});
    Folder sub;
    ASSERT_TRUE(sub.open(tree.path("free/sub")));
    EXPECT_EQ(rules.of_entry(sub, "a", tree.path("free/sub/a")), Protection::none);
    tree.rename("free/sub", "keep/sub");
    // The path is stale and alone would give none. An open descriptor follows its folder through a
    // rename, so the folder is found in keep.
    EXPECT_EQ(rules.of_entry(sub, "a", tree.path("free/sub/a")), Protection::chosen);

    // A protected folder moved out keeps the path it was named by protected.
    Folder other;
    ASSERT_TRUE(other.open(tree.path("free/other")));
    tree.rename("free/other", "keep/other");
    tree.rename("keep/other", "free/moved");
    // The folder now lies at free/moved, so the given path decides. Its stay in keep leaves no
    // trace, as the next check shows.
    EXPECT_EQ(rules.of_entry(other, "b", tree.path("keep/other/b")), Protection::chosen);
    EXPECT_EQ(rules.of_entry(other, "b", tree.path("free/other/b")), Protection::none);
}

}  // namespace
}  // namespace tws::os
