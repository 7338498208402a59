// The system's own files in a scan, on a fixture tree standing for "/".

#include "os/linux/system_locations.hpp"
#include "scan_fixture.hpp"

#include <gtest/gtest.h>

namespace tws::test {
namespace {

TEST(ScanProtection, PackageFilesAndSystemFoldersOfTheSystemTree) {
    TempTree tree(R"(
        sys/usr/share/fonts/a.ttf = 3000*a
        sys/opt/tool/a.ttf = 3000*a
        home/me/a.ttf = 3000*a
        sys/usr/share/doc/x/copyright = 500*b
        sys/usr/share/doc/y/copyright = 500*b
    )");
    tree.write("sys/var/lib/dpkg/info/fonts.list", "/.\n/usr/share/fonts\n/usr/share/fonts/a.ttf\n");
    ScanSeams seams;
    seams.system_locations = [&] {
        os::LinuxSystemLayout layout;
        layout.root = tree.path("sys");
        layout.package_lists = tree.path("sys/var/lib/dpkg/info");
        return std::make_shared<const os::LinuxSystemLocations>(layout);
    };
    NullEventSink events;
    const ScanResult result = run_scan(request_for({tree.root()}), events, seams);
    std::vector<std::string> found;
    for (const auto& group : result.groups) {
        for (const auto& file : group.files) {
            found.push_back(relative(tree, file.full_path) + ": " + std::string(os::protection_code(file.protection)) +
                            " / " + std::to_string(group.total_size));
        }
    }
    // Sorting mixes the groups, so each line carries its group's total: 3000 on three lines is one
    // total seen three times.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{
                         "home/me/a.ttf:  / 3000",
                         "sys/opt/tool/a.ttf: system / 3000",
                         "sys/usr/share/doc/x/copyright: system / 0",
                         "sys/usr/share/doc/y/copyright: system / 0",
                         "sys/usr/share/fonts/a.ttf: package / 3000",
                     }));
}

TEST(ScanProtection, ARootGivenAsALinkIsJudgedWhereItLeads) {
    TempTree tree("keep/a = 3000*a\nfree/b = 3000*a\nfreedom/c = 3000*a\nvia -> keep\n");
    // The first root is the link, with a slash at its end, while protected_paths names keep/,
    // where the link leads. The file must be judged by keep/ and still be reported as via/a.
    ScanRequest request = request_for({tree.path("via") + "/", tree.path("free"), tree.path("freedom")});
    request.protected_paths = {tree.path("keep"), tree.path("free")};
    ScanSeams seams;
    // With no system locations, the reasons can come only from protected_paths.
    seams.system_locations = [] { return std::shared_ptr<const os::SystemLocations>(); };
    NullEventSink events;
    const ScanResult result = run_scan(request, events, seams);
    ASSERT_EQ(result.groups.size(), 1U);
    std::vector<std::string> found;
    // The files are left unsorted, because the expected list follows the order of the three roots.
    for (const auto& file : result.groups[0].files) {
        found.push_back(relative(tree, file.full_path) + ": " + std::string(os::protection_code(file.protection)));
    }
    // freedom/ only begins with the name of a protected folder.
    EXPECT_EQ(found, (std::vector<std::string>{"via/a: chosen", "free/b: chosen", "freedom/c: "}));
}

}  // namespace
}  // namespace tws::test
