// twinsweep-cli scan, run as a program on real trees.

#include "core/event_sink.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tws::test {
namespace {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& text) {
    std::string result(1, '\'');
    for (const char c : text) {
        if (c == '\'') {
            result.append("'\\''");
        } else {
            result.push_back(c);
        }
    }
    result.push_back('\'');
    return result;
}

CliRun run_cli(const TempTree& scratch, const std::vector<std::string>& args) {
    std::string command = quoted(TWINSWEEP_CLI);
    command.append(" scan");
    for (const auto& arg : args) command.append(" ").append(quoted(arg));
    const std::string out_file = scratch.path("stdout");
    const std::string err_file = scratch.path("stderr");
    command.append(" >").append(quoted(out_file)).append(" 2>").append(quoted(err_file));
    const int status = std::system(command.c_str());
    CliRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = scratch.read("stdout");
    run.err = scratch.read("stderr");
    return run;
}

TEST(ScanCli, UsageErrorsExitWithTwo) {
    const TempTree scratch;
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--bogus", "/tmp"}, {"--ext"}, {"--deep"}}) {
        const CliRun run = run_cli(scratch, args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage:"), std::string::npos);
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(ScanCli, JsonIsTheResultAndNothingElse) {
    const TempTree tree("in/a.jpg = 2000*a\nin/sub/b.jpg = 2000*a\nin/c.txt = 2000*a\nlink.jpg -> in/a.jpg\n");
    const TempTree scratch;
    const CliRun run = run_cli(
        scratch, {"--deep", "--ext", "JPG", "--json", tree.path("in"), tree.path("missing"), tree.path("link.jpg")});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json result = Json::parse(run.out);
    ASSERT_EQ(result.size(), 3U);
    EXPECT_EQ(result["skipped_files"], Json::array({tree.path("link.jpg")}));
    EXPECT_EQ(result["skipped_items"],
              Json::parse(R"([{"path": ")" + tree.path("link.jpg") + R"(", "reason": "symbolic link"}])"));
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
    const TempTree tree("x/n.txt = 12\ny/n.txt = 34\n");
    const TempTree scratch;
    const CliRun run = run_cli(scratch, {"--events", "--top", tree.path("x"), tree.path("y")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.err);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        const Json event = Json::parse(line);
        names.push_back(event["event"]);
        EXPECT_TRUE(event.contains("payload"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"scan-progress", "duplicates-batch", "scan-progress"}));
    EXPECT_NE(run.out.find("n.txt"), std::string::npos);
    EXPECT_NE(run.out.find("1 group, 2.00 Bytes reclaimable"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tws::test
