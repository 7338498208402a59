// What the host hands to the shell: the two windows, the permission set and
// the policy. Checked against the values the application promises.

#include "host/app_config.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(AppConfig, DescribesTheSplashAndTheHiddenFramelessMainWindow) {
    // The second argument turns automation on; the checks at the end of the test compare both
    // settings.
    const shell::AppConfig config = tws::app_config({}, false);
    EXPECT_EQ(config.title, "Corvane Twinsweep");
    EXPECT_EQ(config.version, TWINSWEEP_PROJECT_VERSION);  // from the project() of the build
    EXPECT_EQ(config.identifier, "com.corvane.twinsweep");
    ASSERT_EQ(config.windows.size(), 2U);
    // The order of the windows is part of what is checked: main comes first and splash second.
    const shell::WindowConfig& main = config.windows[0];
    const shell::WindowConfig& splash = config.windows[1];

    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.page, "index.html");
    EXPECT_EQ(main.title, "Corvane Twinsweep");
    EXPECT_EQ(std::pair(main.width, main.height), std::pair(800, 600));
    EXPECT_TRUE(main.centered && main.resizable && main.transparent && main.file_drop);
    // With || inside EXPECT_FALSE every one of the flags must be off; a failure does not say which
    // one was on.
    EXPECT_FALSE(main.decorations || main.visible || main.always_on_top);

    EXPECT_EQ(splash.label, "splash");
    EXPECT_EQ(splash.page, "/splash.html");
    EXPECT_EQ(std::pair(splash.width, splash.height), std::pair(400, 225));
    EXPECT_TRUE(splash.centered && splash.visible && splash.always_on_top && splash.transparent);
    EXPECT_FALSE(splash.resizable || splash.decorations);

    EXPECT_FALSE(config.automation);
    EXPECT_TRUE(config.single_instance);  // a later start hands its folders over
    EXPECT_TRUE(tws::app_config({}, true).automation);
    EXPECT_EQ(tws::app_config({}, true).automation_window, "main");
}

// The operations the page's bridge to the shell calls, as written in its
// source: 'group:name' texts.
std::set<std::string> operations_the_bridge_calls() {
    // If the source cannot be opened the text stays empty and so does the set, which the caller
    // must treat as a failure.
    std::ifstream source(std::filesystem::path(TWINSWEEP_SOURCE_DIR) / "shell/js/src/index.ts");
    std::ostringstream text;
    text << source.rdbuf();
    const std::string code = text.str();
    // The quotes must be there to match but stay outside group 1, so 'window:close' in the source
    // would give window:close. A prefix that is not in the list is passed over, so a new service
    // has to be added here to be checked.
    const std::regex operation(R"('((app|event|dialog|fs|path|window):[a-z_]+)')");
    std::set<std::string> found;
    // The iterator keeps pointers into the text and to the expression, so both are named variables
    // that outlive the loop.
    for (auto it = std::sregex_iterator(code.begin(), code.end(), operation); it != std::sregex_iterator(); ++it) {
        found.insert((*it)[1]);
    }
    return found;
}

TEST(AppConfig, MainMayCallEveryServiceThePageUsesAndSplashNothing) {
    const shell::PermissionSet permissions = tws::permission_set();
    std::set<std::string> used = operations_the_bridge_calls();
    // Without this lower bound an empty set would let the loop below pass without checking
    // anything but the two event operations.
    ASSERT_GT(used.size(), 10U) << "the bridge source was not found or its calls not recognised";
    // Events are listened to through the bridge's own listen function.
    used.insert({"event:listen", "event:unlisten"});
    for (const std::string& operation : used) {
        EXPECT_TRUE(permissions.allows("main", operation)) << operation;
        EXPECT_FALSE(permissions.allows("splash", operation)) << operation;
    }
    // Even the main window must be denied these, so a permission set that simply allows everything
    // fails here.
    for (const char* unsafe : {"fs:remove", "fs:read_file", "shell:execute", "shell:open"}) {
        EXPECT_FALSE(permissions.allows("main", unsafe)) << unsafe;
    }
}

TEST(AppConfig, PolicyDirectivesInOrder) {
    // No additions are passed in the last two arguments, so the text is the application's own
    // policy. It is compared as a whole, so order and punctuation count as well.
    const auto policy = shell::policy_text(tws::security_policy(), {}, {});
    EXPECT_EQ(policy,
              "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
              "connect-src 'self' twinsweep:; font-src 'self'; "
              "img-src 'self' data: http://127.0.0.1:* http://localhost:*");
}

}  // namespace
