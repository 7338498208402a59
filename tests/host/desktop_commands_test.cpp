// open_path and reveal_path through the registry, reaching the private
// handler that the test main installs; only files of the latest scan's
// answer are handed over.

#include "host/command_registry.hpp"
#include "support/desktop_handler.hpp"
#include "support/recording_sink.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tws {
namespace {

using test::TempTree;

// GIO hands a local file to a handler as its path.
using test::received_by_handler;

TEST(DesktopCommands, HandOverOnlyTheFilesOfTheLatestResults) {
    // No session bus answers here: reveal_path opens the folder instead.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/twinsweep-test-bus", 1);
    TempTree tree("d/a b.txt = same\nd/c$(x).txt = same\nd/unique.txt = other text\n");
    test::RecordingSink sink;
    AppState state;
    CommandContext context{sink, state};
    const std::string first = tree.path("d/a b.txt");
    const std::string second = tree.path("d/c$(x).txt");
    const auto refusal = [](const std::string& path) {
        return "Refused: " + path + " is not in the current results list";
    };

    EXPECT_EQ(invoke_command("open_path", {{"path", first}}, context).error().message, refusal(first));

    const Json scan = {
        {"paths", {tree.path("d")}}, {"scanType", "deep"}, {"scanDepth", "all"}, {"allowedExtensions", Json::array()}};
    ASSERT_TRUE(invoke_command("scan_duplicates", scan, context));
    const auto opened = invoke_command("open_path", {{"path", second}}, context);
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_EQ(*opened, Json(nullptr));
    EXPECT_EQ(received_by_handler(), second);

    ASSERT_TRUE(invoke_command("reveal_path", {{"path", first}}, context));
    EXPECT_EQ(received_by_handler(), tree.path("d"));

    // Not a duplicate, another spelling of a listed path, or gone with an action.
    for (const std::string& path : {tree.path("d/unique.txt"), tree.path("d/./a b.txt"), tree.path("d")}) {
        EXPECT_EQ(invoke_command("open_path", {{"path", path}}, context).error().message, refusal(path));
    }
    ASSERT_TRUE(invoke_command("move_files_to_folder", {{"files", {first}}, {"targetDir", tree.root()}}, context));
    EXPECT_EQ(invoke_command("reveal_path", {{"path", first}}, context).error().message, refusal(first));
    ASSERT_TRUE(invoke_command("open_path", {{"path", second}}, context));
    EXPECT_EQ(received_by_handler(), second);
}

}  // namespace
}  // namespace tws
