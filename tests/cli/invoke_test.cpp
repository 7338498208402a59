// twinsweep-cli invoke as a separate process: answer on stdout, events as
// JSON lines on stderr, exit status.

#include "core/event_sink.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sstream>

namespace tws {
namespace {

using test::TempTree;

struct CliRun {
    int status = -1;
    std::string out;
    std::vector<Json> event_lines;
};

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CliRun invoke(const TempTree& scratch, const std::string& name, const std::string& json) {
    const std::string command = std::string(TWINSWEEP_CLI) + " invoke " + shell_quote(name) + " " + shell_quote(json) +
                                " >" + shell_quote(scratch.path("out")) + " 2>" + shell_quote(scratch.path("err"));
    const int raw = std::system(command.c_str());
    CliRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = scratch.read("out");
    std::istringstream lines(scratch.read("err"));
    for (std::string line; std::getline(lines, line);) run.event_lines.push_back(Json::parse(line));
    return run;
}

TEST(CliInvoke, PrintsTheAnswerAndTheEventsAsJsonLines) {
    TempTree tree("a = 1\nb = 2\n");
    const CliRun run = invoke(tree, "permanently_delete_files",
                              Json{{"files", {tree.path("a"), tree.path("missing")}}, {"window", "main"}}.dump());
    EXPECT_EQ(run.status, 0);
    Json expected = Json::object();
    expected["successful"] = {tree.path("a")};
    expected["failed"] = Json::array();
    expected["failed"].push_back(
        Json::array({tree.path("missing"), "OS Error: No such file or directory (os error 2)"}));
    EXPECT_EQ(run.out, expected.dump() + "\n");
    ASSERT_EQ(run.event_lines.size(), 3U);
    EXPECT_EQ(run.event_lines[1].dump(), R"({"event":"action-progress","payload":{"progress":50.0,"current_file":")" +
                                             tree.path("missing") + R"(","action":"Permanently Deleting..."}})");
    EXPECT_EQ(run.event_lines[2]["payload"]["current_file"], "Done");
}

TEST(CliInvoke, ReportsErrorsAsJsonWithExitStatusOne) {
    TempTree tree("a = 1\n");
    struct Case {
        std::string name;
        std::string json;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"no_such_command", "{}", R"({"error":"command no_such_command not found"})"},
        {"move_files_to_folder", Json{{"files", {tree.path("a")}}}.dump(),
         R"({"error":"invalid args `targetDir` for command `move_files_to_folder`: missing required key targetDir"})"},
        {"open_url", R"({"url":"file:///etc/passwd"})",
         R"({"error":"Refused to open file:///etc/passwd: only http, https and mailto addresses are opened"})"},
        // The system would read the path only up to the NUL, which names a.
        {"permanently_delete_files", R"({"files":[")" + tree.path("a") + R"(\u0000/d/dup.txt"]})",
         R"({"error":"invalid args `files` for command `permanently_delete_files`: path contains a NUL byte"})"},
    };
    for (const auto& [name, json, out] : cases) {
        const CliRun run = invoke(tree, name, json);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out, out + "\n");
        EXPECT_TRUE(run.event_lines.empty());
    }
    EXPECT_TRUE(tree.exists("a"));
}

TEST(CliInvoke, AnswersTheQueries) {
    TempTree tree("a = 12345\n");
    EXPECT_EQ(invoke(tree, "get_path_info", Json{{"path", tree.path("a")}}.dump()).out, R"({"is_dir":false,"size":5})"
                                                                                        "\n");
    const CliRun drives = invoke(tree, "get_system_drives", "{}");
    EXPECT_EQ(drives.status, 0);
    EXPECT_EQ(Json::parse(drives.out)[0]["id"], "home_dir");
    const CliRun icon = invoke(tree, "get_system_icon", Json{{"path", tree.path("a")}}.dump());
    EXPECT_EQ(Json::parse(icon.out)["rgba"].size(), 16384U);
}

}  // namespace
}  // namespace tws
