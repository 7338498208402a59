#include "host/command_registry.hpp"
#include "support/recording_sink.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

namespace tws {
namespace {

using test::TempTree;

TEST(CommandRegistry, HoldsTheTenCommandsWithTheirModes) {
    std::vector<std::pair<std::string, CommandMode>> registered;
    for (const Command& command : commands()) registered.emplace_back(command.name, command.mode);
    using enum CommandMode;
    EXPECT_EQ(registered, (std::vector<std::pair<std::string, CommandMode>>{
                              {"scan_duplicates", background},
                              {"cancel_action", inline_call},
                              {"delete_files", background},
                              {"permanently_delete_files", background},
                              {"move_files_to_folder", background},
                              {"get_path_info", background},
                              {"get_system_drives", inline_call},
                              {"get_home_dir", inline_call},
                              {"get_system_icon", background},
                              {"open_url", background},
                          }));
    EXPECT_EQ(find_command("Delete_files"), nullptr);
}

TEST(CommandRegistry, RejectsUnknownNamesAndBadArgumentsBeforeAnyWork) {
    TempTree tree("a = 1\ntarget/\n");
    test::RecordingSink sink;
    AppState state;
    CommandContext context{sink, state};
    const std::string file = tree.path("a");
    struct Case {
        std::string name;
        Json args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"remove_everything", {{"files", {file}}}, "command remove_everything not found"},
        {"move_files_to_folder",
         {{"files", {file}}},
         "invalid args `targetDir` for command `move_files_to_folder`: missing required key targetDir"},
        {"move_files_to_folder",
         {{"files", {file}}, {"targetDir", 3}},
         "invalid args `targetDir` for command `move_files_to_folder`: expected a string, found number"},
        {"permanently_delete_files",
         {{"files", file}},
         "invalid args `files` for command `permanently_delete_files`: expected an array of strings, found string"},
        {"get_path_info", Json::object(), "invalid args `path` for command `get_path_info`: missing required key path"},
        {"open_url", {{"url", nullptr}}, "invalid args `url` for command `open_url`: expected a string, found null"},
        {"scan_duplicates",
         {{"paths", {file}}},
         "invalid args `scanType` for command `scan_duplicates`: missing required key scanType"},
    };
    for (const auto& [name, args, error] : cases) {
        const auto answer = invoke_command(name, args, context);
        ASSERT_FALSE(answer) << name;
        EXPECT_EQ(answer.error().message, error);
    }
    EXPECT_TRUE(sink.events().empty());
    EXPECT_TRUE(tree.exists("a"));
}

TEST(CommandRegistry, RunsCommandsWithTheSharedCancelFlag) {
    TempTree tree("a = 1\ntarget/\n");
    test::RecordingSink sink;
    AppState state;
    CommandContext context{sink, state};

    EXPECT_EQ(invoke_command("cancel_action", Json::object(), context)->dump(), "null");
    EXPECT_TRUE(state.cancel_flag->load());

    // The extra window key is ignored; the action clears the flag first.
    const Json args = {{"files", {tree.path("a")}}, {"targetDir", tree.path("target")}, {"window", "main"}};
    const auto moved = invoke_command("move_files_to_folder", args, context);
    ASSERT_TRUE(moved) << moved.error().message;
    EXPECT_EQ(*moved, (Json{{"successful", {tree.path("a")}}, {"failed", Json::array()}}));
    EXPECT_FALSE(state.cancel_flag->load());
    EXPECT_TRUE(tree.exists("target/a"));
    EXPECT_EQ(sink.events().size(), 2U);

    EXPECT_EQ(*invoke_command("get_path_info", {{"path", tree.path("missing")}}, context), Json(nullptr));
}

TEST(CommandRegistry, PathInfoStopsOnTheCallsOwnCancelFlag) {
    TempTree tree("data/a = 12345\ndata/sub/b = 100*x\n");
    test::RecordingSink sink;
    AppState state;
    CommandContext context{sink, state};
    const Json args = {{"path", tree.path("data")}};
    EXPECT_EQ(*invoke_command("get_path_info", args, context), (Json{{"is_dir", true}, {"size", 105}}));

    context.call_cancelled->store(true);
    const auto cancelled = invoke_command("get_path_info", args, context);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().message, "path info cancelled");
    // A file needs no walk: its answer comes whatever the flag says.
    EXPECT_EQ(*invoke_command("get_path_info", {{"path", tree.path("data/a")}}, context),
              (Json{{"is_dir", false}, {"size", 5}}));
    // The file actions' shared flag is another matter.
    EXPECT_FALSE(state.cancel_flag->load());
}

TEST(CommandRegistry, ChecksArgumentsWithoutDoingTheWork) {
    TempTree tree("a = 1\ntarget/\n");
    test::RecordingSink sink;
    AppState state;
    CommandContext context{sink, state};
    context.arguments_only = true;
    const std::string file = tree.path("a");
    for (const auto& [name, args] : std::vector<std::pair<std::string, Json>>{
             {"scan_duplicates",
              {{"paths", {tree.root()}},
               {"scanType", "deep"},
               {"scanDepth", "all"},
               {"allowedExtensions", Json::array()}}},
             {"cancel_action", Json::object()},
             {"delete_files", {{"files", {file}}}},
             {"permanently_delete_files", {{"files", {file}}}},
             {"move_files_to_folder", {{"files", {file}}, {"targetDir", tree.path("target")}}},
             {"get_path_info", {{"path", tree.root()}}},
             {"get_system_drives", Json::object()},
             {"get_home_dir", Json::object()},
             {"get_system_icon", {{"path", file}}},
             {"open_url", {{"url", "https://example.com/"}}},
         }) {
        const auto answer = invoke_command(name, args, context);
        ASSERT_TRUE(answer) << name << ": " << answer.error().message;
        EXPECT_EQ(*answer, Json(nullptr)) << name;
    }
    EXPECT_TRUE(tree.exists("a"));
    EXPECT_FALSE(tree.exists("target/a"));
    EXPECT_FALSE(state.cancel_flag->load());
    EXPECT_TRUE(sink.events().empty());

    // The refusals still come, the address ones included.
    EXPECT_EQ(
        invoke_command("open_url", {{"url", "mailto:a@example.com?attach=/etc/passwd"}}, context).error().message,
        "Refused to open mailto:a@example.com?attach=/etc/passwd: mail addresses that attach files are not opened");
    EXPECT_EQ(invoke_command("get_path_info", {{"path", 1}}, context).error().message,
              "invalid args `path` for command `get_path_info`: expected a string, found number");
}

}  // namespace
}  // namespace tws
