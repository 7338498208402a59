// twinsweep-cli scan, run as a program on real trees.

#include "core/event_sink.hpp"
#include "support/cli_run.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace tws::test {
namespace {

// Puts the subcommand in front, so the tests list only what follows "scan".
CliRun scan(const std::vector<std::string>& args) {
    std::vector<std::string> all{"scan"};
    all.insert(all.end(), args.begin(), args.end());
    return run_cli(all);
}

TEST(ScanCli, UsageErrorsExitWithTwo) {
    // An empty list and a lone "--deep" name no folder, and "--ext", "--min-size", "--exclude" and
    // "--protect" at the end lack their value. The sizes fail by an unknown unit, a minus sign, a
    // unit without digits, and twenty nines, which is more than 64 bits can hold.
    for (const auto& args : std::vector<std::vector<std::string>>{{},
                                                                  {"--bogus", "/tmp"},
                                                                  {"--ext"},
                                                                  {"--deep"},
                                                                  {"--min-size"},
                                                                  {"--min-size", "1T", "/tmp"},
                                                                  {"--min-size=-1", "/tmp"},
                                                                  {"--min-size", "K", "/tmp"},
                                                                  {"--min-size", "99999999999999999999", "/tmp"},
                                                                  {"--exclude"},
                                                                  {"--protect"}}) {
        const CliRun run = scan(args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        // The usage text belongs on stderr; stdout stays empty, so a program reading the result
        // gets no stray text.
        EXPECT_NE(run.err.find("usage:"), std::string::npos);
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(ScanCli, JsonIsTheResultAndNothingElse) {
    // All three files have the same content, so c.txt stays out of the group only because of the
    // extension filter, which takes "JPG" for ".jpg" too.
    const TempTree tree("in/a.jpg = 2000*a\nin/sub/b.jpg = 2000*a\nin/c.txt = 2000*a\nlink.jpg -> in/a.jpg\n");
    const CliRun run =
        scan({"--deep", "--ext", "JPG", "--json", tree.path("in"), tree.path("missing"), tree.path("link.jpg")});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json result = Json::parse(run.out);
    ASSERT_EQ(result.size(), 3U);
    // The link is listed as skipped, while the missing root is in neither list and does not change
    // the exit status.
    EXPECT_EQ(result["skipped_files"], Json::array({tree.path("link.jpg")}));
    EXPECT_EQ(result["skipped_items"],
              Json::array({Json{
                  {"path", tree.path("link.jpg")}, {"reason", "symbolic link"}, {"reason_code", "symbolic_link"}}}));
    ASSERT_EQ(result["groups"].size(), 1U);
    EXPECT_EQ(result["groups"][0]["comparison_method"], "Byte-by-Byte (SHA-256)");
    ASSERT_EQ(result["groups"][0]["files"].size(), 2U);
    for (const auto& file : result["groups"][0]["files"]) {
        EXPECT_TRUE(file["modified"].is_number_float());
        EXPECT_TRUE(file["file_id"].is_string());
    }
    EXPECT_TRUE(run.err.empty());  // no progress bar when stderr is not a terminal
}

TEST(ScanCli, EventsAreJsonLinesOnStderr) {
    // Same name and size but different content, so the group can only come from a comparison that
    // does not read the files.
    const TempTree tree("x/n.txt = 12\ny/n.txt = 34\n");
    const CliRun run = scan({"--events", "--top", tree.path("x"), tree.path("y")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.err);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        // Parsing throws on a line that is not JSON, so stray text on stderr fails the test.
        const Json event = Json::parse(line);
        names.push_back(event["event"]);
        EXPECT_TRUE(event.contains("payload"));
    }
    // The start, where collection, sizing, comparing and the name-only pass
    // end, the group, done.
    EXPECT_EQ(names, (std::vector<std::string>{"scan-progress", "scan-progress", "scan-progress", "scan-progress",
                                               "scan-progress", "duplicates-batch", "scan-progress"}));
    EXPECT_NE(run.out.find("n.txt"), std::string::npos);
    // One of the two files of 2 bytes can go.
    EXPECT_NE(run.out.find("1 group, 2.00 Bytes reclaimable"), std::string::npos) << run.out;
}

// The sizes of --min-size are in the units sizes are shown in (1K = 1024).
TEST(ScanCli, FiltersReachTheScan) {
    // The 1024-byte files are all identical, so each filter that failed would add a name to the
    // one group: e.bin for --exclude, f.bin and .g.bin for --skip-hidden. c.bin and d.bin are one
    // byte under 1K and would form a second group.
    const TempTree tree(
        "in/a.bin = 1024*a\nin/b.bin = 1024*a\nin/c.bin = 1023*c\nin/d.bin = 1023*c\n"
        "in/skip/e.bin = 1024*a\nin/.h/f.bin = 1024*a\nin/.g.bin = 1024*a\n");
    const CliRun run = scan(
        {"--deep", "--json", "--min-size", "1K", "--exclude", tree.path("in/skip"), "--skip-hidden", tree.path("in")});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json result = Json::parse(run.out);
    ASSERT_EQ(result["groups"].size(), 1U) << run.out;
    std::vector<std::string> names;
    for (const auto& file : result["groups"][0]["files"]) names.push_back(file["name"]);
    // The order within the group is not what is tested here.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.bin", "b.bin"}));

    // The minimum is inclusive: at 1023, c.bin and d.bin form the second group. Without
    // --skip-hidden, the hidden copies merely join the first. The options are given in their "="
    // form this time.
    const CliRun below =
        scan({"--deep", "--json", "--min-size=1023", "--exclude=" + tree.path("in/skip"), tree.path("in")});
    ASSERT_EQ(below.status, 0) << below.err;
    EXPECT_EQ(Json::parse(below.out)["groups"].size(), 2U) << below.out;
}

TEST(ScanCli, ProtectedFoldersAreShownAndFreeNothing) {
    const TempTree tree("keep/a.bin = 1024*a\nkeep2/b.bin = 1024*a\nwork/c.bin = 1024*a\n");
    // Both spellings of --protect in one call, which also shows that a repeated option adds a
    // folder instead of replacing the earlier one.
    const CliRun run = scan({"--deep", "--protect", tree.path("keep"), "--protect=" + tree.path("keep2"),
                             tree.path("keep"), tree.path("keep2"), tree.path("work")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(tree.path("keep/a.bin") + "  1.00 KB  protected: chosen\n"), std::string::npos) << run.out;
    // The line break right after the size shows that no protection note follows.
    EXPECT_NE(run.out.find(tree.path("work/c.bin") + "  1.00 KB\n"), std::string::npos) << run.out;
    // Of three identical files only work/c.bin counts; without the protection two copies, 2.00 KB,
    // could go.
    EXPECT_NE(run.out.find("1 group, 1.00 KB reclaimable"), std::string::npos) << run.out;

    const CliRun json =
        scan({"--deep", "--json", "--protect", tree.path("keep"), tree.path("keep"), tree.path("work")});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json files = Json::parse(json.out)["groups"][0]["files"];
    // Relies on the files being listed in the order of the roots, keep before work.
    EXPECT_EQ(files[0]["protected"], "chosen");
    EXPECT_TRUE(files[1]["protected"].is_null());
}

}  // namespace
}  // namespace tws::test
