// twinsweep-cli invoke as a separate process: answer on stdout, events as
// JSON lines on stderr, exit status.

#include "core/event_sink.hpp"
#include "support/cli_run.hpp"
#include "support/platform.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

namespace tws {
namespace {

using test::TempTree;

using test::CliRun;

// Hands the JSON over as one raw string argument, so a test can also pass text that is malformed,
// too deep or not UTF-8. The result carries the exit status and both output streams, which the
// tests mostly compare as exact text.
CliRun invoke(const std::string& name, const std::string& json) { return test::run_cli({"invoke", name, json}); }

TEST(Cli, PrintsTheProjectVersion) {
    const CliRun run = test::run_cli({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(TWINSWEEP_PROJECT_VERSION) + "\n");
}

// One file exists and one does not. The command still exits with 0, because the failure of a
// single file is reported inside the answer, with its code in failed_codes, and not as a failure
// of the whole call.
TEST(CliInvoke, PrintsTheAnswerAndTheEventsAsJsonLines) {
    TempTree tree("a = 1\nb = 2\n");
    const CliRun run = invoke("permanently_delete_files",
                              Json{{"files", {tree.path("a"), tree.path("missing")}}, {"window", "main"}}.dump());
    EXPECT_EQ(run.status, 0);
    Json expected = Json::object();
    expected["successful"] = {tree.path("a")};
    expected["failed"] = Json::array();
    expected["failed"].push_back(Json::array({tree.path("missing"), "OS Error: " + test::missing_file_text()}));
    expected["failed_codes"] = Json::array({"failed"});
    EXPECT_EQ(run.out, expected.dump() + "\n");
    ASSERT_EQ(run.err_lines().size(), 3U);
    // The second event is sent for the second of two files, with one already handled: 1 of 2 gives
    // 50.0. Comparing the dumped text also pins the order of the keys and the decimal form of the
    // number.
    EXPECT_EQ(run.err_lines()[1].dump(), R"({"event":"action-progress","payload":{"progress":50.0,"current_file":)" +
                                             Json(tree.path("missing")).dump() +
                                             R"(,"action":"Permanently Deleting..."}})");
    EXPECT_EQ(run.err_lines()[2]["payload"]["current_file"], "Done");
}

// Each case is refused as a whole: status 1, one JSON error on stdout and no progress event on
// stderr.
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
        {"permanently_delete_files", Json{{"files", {tree.path("a") + std::string(1, '\0') + "/d/dup.txt"}}}.dump(),
         R"({"error":"invalid args `files` for command `permanently_delete_files`: path contains a NUL byte"})"},
    };
    for (const auto& [name, json, out] : cases) {
        const CliRun run = invoke(name, json);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out, out + "\n");
        EXPECT_TRUE(run.err_lines().empty());
    }
    // Checked once after the loop, since the tree is shared by all cases. Both the move without a
    // target and the deletion with the NUL name this file, and neither may touch it.
    EXPECT_TRUE(tree.exists("a"));
}

// A failure of the system comes with its condition, its code and the path,
// after the text (which for a thumbnail is the system's alone).
TEST(CliInvoke, ReportsASystemFailureWithItsConditionCodeAndPath) {
    TempTree tree("a = 1\n");
    const std::string missing = tree.path("gone.jpg");
    const CliRun run = invoke("get_thumbnail", Json{{"path", missing}}.dump());
    EXPECT_EQ(run.status, 1);
    // The text and the code of the error come from the test support code, while the condition is
    // the same literal on every platform. The text stands without the "OS Error: " prefix that a
    // failed deletion puts before it.
    const Json expected{{"error", test::missing_file_text()},
                        {"condition", "not_found"},
                        {"code", test::platform::missing_file_error},
                        {"path", missing}};
    EXPECT_EQ(run.out, expected.dump() + "\n");
}

// Builds valid JSON of empty arrays inside each other: a depth of 3 gives [[[]]]. The depth must
// be at least 1, as 0 gives an empty string, which is no JSON value.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(CliInvoke, RefusesArgumentsNestedTooDeeplyBeforeAnyWork) {
    TempTree tree("a = 1\n");
    // Left open after the "window" key, so that each call below appends a value of the wanted
    // depth and the closing brace. The file named first really exists, so any work done before the
    // refusal would show as its deletion.
    const std::string delete_a = R"({"files":[)" + Json(tree.path("a")).dump() + R"(],"window":)";
    // The enclosing object counts as a level too, so 65 arrays make 66 levels. The depth of 50000
    // is far past the limit and must end in the same orderly refusal, not in a crash of the
    // parser.
    for (const std::size_t depth : {65U, 50000U}) {
        const CliRun run = invoke("permanently_delete_files", delete_a + nested_arrays(depth) + "}");
        // Status 2 means the arguments were refused before a command ran. Stdout then stays empty
        // and stderr holds a plain sentence, not JSON lines, so the raw text is compared.
        EXPECT_EQ(run.status, 2) << depth;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "twinsweep-cli invoke: the arguments are refused: JSON nested too deeply (more than 64 levels)\n");
        EXPECT_TRUE(tree.exists("a"));
    }
    // 64 levels in all (the outer object is one of them) are still read.
    const CliRun shallow = invoke("permanently_delete_files", delete_a + nested_arrays(63) + "}");
    EXPECT_EQ(shallow.status, 0) << shallow.err;
    // The same request with a shallower value does delete the file, which shows that the depth
    // alone caused the refusals above.
    EXPECT_FALSE(tree.exists("a"));
}

// The answer and the error are JSON even when a text in them is not UTF-8;
// argument text that is not UTF-8 is not JSON at all.
TEST(CliInvoke, SurvivesTextThatIsNotUtf8) {
    TempTree tree("a = 1\n");
    struct Case {
        std::string name;
        std::string json;
        int status;
        std::string out;
        std::string err;
    };
    // A bad byte in the command name still reaches the lookup, so the answer is status 1 with
    // U+FFFD (the bytes ef bf bd) in its place. In the arguments it stops the parsing and gives
    // status 2. The last case is pure ASCII, but its escape is a lone low surrogate, which stands
    // for no character.
    const std::vector<Case> cases = {
        {"\xff", "{}", 1, "{\"error\":\"command \xef\xbf\xbd not found\"}\n", ""},
        {"get_path_\xc3", "{}", 1, "{\"error\":\"command get_path_\xef\xbf\xbd not found\"}\n", ""},
        {"get_path_info", "{\"path\":\"" + tree.path("a") + "\xff\"}", 2, "",
         "twinsweep-cli invoke: the arguments are refused: not valid JSON\n"},
        {"get_path_info", R"({"path":"\udcff"})", 2, "",
         "twinsweep-cli invoke: the arguments are refused: not valid JSON\n"},
    };
    for (const auto& [name, json, status, out, err] : cases) {
        const CliRun run = invoke(name, json);
        EXPECT_EQ(run.status, status) << json;
        EXPECT_EQ(run.out, out);
        EXPECT_EQ(run.err, err);
    }
}

// What a move answers is what a restore takes, from one call of the command
// line to the next.
TEST(CliInvoke, PutsBackWhatAMoveAnswered) {
    // Both files have the same name, so the second to arrive in target has to become "x (2).txt".
    // The restore must therefore rely on the recorded pairs of paths and not on the names in the
    // target folder.
    TempTree tree("a/x.txt = first\nb/x.txt = second\ntarget/\n");
    const CliRun moved = invoke(
        "move_files_to_folder",
        Json{{"files", {tree.path("a/x.txt"), tree.path("b/x.txt")}}, {"targetDir", tree.path("target")}}.dump());
    ASSERT_EQ(moved.status, 0) << moved.out;
    const Json answer = Json::parse(moved.out);
    EXPECT_EQ(answer["moved"], Json::array({Json::array({tree.path("a/x.txt"), tree.path("target/x.txt")}),
                                            Json::array({tree.path("b/x.txt"), tree.path("target/x (2).txt")})}));
    // Occupies one of the two original paths between the calls, so that the restore meets one free
    // path and one taken path.
    tree.write("b/x.txt", "taken again");

    const CliRun restored = invoke("restore_files", Json{{"items", answer["moved"]}}.dump());

    EXPECT_EQ(restored.status, 0);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments. Json::array is spelled out because a braced list holding one pair that starts
    // with a string would become an object keyed by that path.
    EXPECT_EQ(
        Json::parse(restored.out),
        (Json{{"successful", {tree.path("a/x.txt")}},
              {"failed", Json::array({Json::array(
                             {tree.path("b/x.txt"), "not restored: something else is at the original path now"})})},
              {"failed_codes", Json::array({"restore_taken"})}}));
    EXPECT_EQ(restored.err_lines().back()["payload"]["current_file"], "Done");
    EXPECT_EQ(tree.read("a/x.txt"), "first");
    EXPECT_EQ(tree.read("b/x.txt"), "taken again");
    // The item that could not be restored stays where the move put it, and the newer file at its
    // old path is not overwritten.
    EXPECT_EQ(tree.read("target/x (2).txt"), "second");
}

TEST(CliInvoke, AnswersTheQueries) {
    TempTree tree("a = 12345\n");
    // The content is the five characters of 12345 without a line end, hence the size of 5.
    EXPECT_EQ(invoke("get_path_info", Json{{"path", tree.path("a")}}.dump()).out, R"({"is_dir":false,"size":5})"
                                                                                  "\n");
    const CliRun drives = invoke("get_system_drives", "{}");
    EXPECT_EQ(drives.status, 0);
    EXPECT_EQ(Json::parse(drives.out)[0]["id"], "home_dir");
    const CliRun icon = invoke("get_system_icon", Json{{"path", tree.path("a")}}.dump());
    const Json picture = Json::parse(icon.out);
    EXPECT_EQ(picture["width"], 64);
    // A PNG in base64: its signature's encoding.
    EXPECT_EQ(picture["png"].get<std::string>().rfind("iVBORw0KGgo", 0), 0U);
}

// A file of the results list whose request names no kept copy (the marks
// take every copy of its group) is removed only with the consent to lose
// every copy; its stamp is the scan's own record of it.
TEST(CliInvoke, RemovesAFileThatKeepsNoCopyOnlyWithConsent) {
    // Deletion through the trash is tried only where XDG_DATA_HOME can redirect the trash into the
    // test's own tree. Permanent deletion is tried everywhere.
    std::vector<std::string> commands = {"permanently_delete_files"};
    if (test::platform::trash_follows_data_home) commands.insert(commands.begin(), "delete_files");
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        TempTree tree("files/a.txt = twin\nfiles/b.txt = twin\ndata/\n");
        // The program's trash is this test's own.
        const test::ScopedEnv data_home("XDG_DATA_HOME", tree.path("data"));
        // The two files with equal content form the group whose record is used below.
        const CliRun scan = invoke("scan_duplicates", Json{{"paths", {tree.path("files")}},
                                                           {"scanType", "deep"},
                                                           {"scanDepth", "all"},
                                                           {"allowedExtensions", Json::array()}}
                                                          .dump());
        ASSERT_EQ(scan.status, 0) << scan.err;
        const Json answer = Json::parse(scan.out);
        Json file;
        // The file is searched for by name, so the test does not depend on the order within the
        // group. The scan answers in snake_case while the request takes camelCase, so the fields
        // are copied one by one: full_path becomes path and file_id becomes fileId.
        for (const Json& record : answer["groups"][0]["files"]) {
            if (record["name"] != "a.txt") continue;
            file = Json::object();
            file["path"] = record["full_path"];
            file["size"] = record["size"];
            file["modified"] = record["modified"];
            file["fileId"] = record["file_id"];
            file["statusChanged"] = record["status_changed"];
        }
        // Without a match the value stays null, and the test stops here instead of sending a
        // request that names no file.
        ASSERT_TRUE(file.is_object()) << scan.out;
        const std::string path = tree.path("files/a.txt");

        // The refusal comes although b.txt is still on disk with the same content: what counts is
        // that the request names no copy to keep.
        const CliRun refused = invoke(command, Json{{"files", Json::array({file})}}.dump());
        Json kept = Json::object();
        kept["successful"] = Json::array();
        kept["failed"] = Json::array({Json::array({path, "not removed: no copy of it would be kept"})});
        kept["failed_codes"] = Json::array({"no_kept_copy"});
        EXPECT_EQ(refused.out, kept.dump() + "\n");
        EXPECT_EQ(tree.read("files/a.txt"), "twin");

        // The same record serves again, because the refused call left the file as the scan saw it.
        // Only the consent differs.
        const CliRun consented = invoke(command, Json{{"files", Json::array({file})}, {"loseEveryCopy", true}}.dump());
        Json removed = Json::object();
        removed["successful"] = Json::array({path});
        removed["failed"] = Json::array();
        removed["failed_codes"] = Json::array();
        Json answered = Json::parse(consented.out);
        // The trash also says where the file went.
        const Json trashed = answered["trashed"];
        // Taking the key out lets one expected answer serve both commands. If the answer has no
        // such key, the lookup above adds it as null and this line removes it again.
        answered.erase("trashed");
        EXPECT_EQ(answered, removed);
        EXPECT_FALSE(tree.exists("files/a.txt"));
        if (command == "delete_files") {
            EXPECT_EQ(tree.read("data/Trash/files/a.txt"), "twin");
            EXPECT_EQ(trashed[0][1]["path"], tree.path("data/Trash/files/a.txt"));
        }
    }
}

}  // namespace
}  // namespace tws
