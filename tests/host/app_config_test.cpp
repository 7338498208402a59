// What the host hands to the shell: the two windows, the permission set and
// the policy. Checked against the values the application promises.

#include "host/app_config.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AppConfig, DescribesTheSplashAndTheHiddenFramelessMainWindow) {
    const shell::AppConfig config = tws::app_config({}, false);
    EXPECT_EQ(config.title, "Corvane Twinsweep");
    EXPECT_EQ(config.version, "0.1.0");
    EXPECT_EQ(config.identifier, "com.corvane.twinsweep");
    ASSERT_EQ(config.windows.size(), 2U);
    const shell::WindowConfig& main = config.windows[0];
    const shell::WindowConfig& splash = config.windows[1];

    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.page, "index.html");
    EXPECT_EQ(main.title, "Corvane Twinsweep");
    EXPECT_EQ(std::pair(main.width, main.height), std::pair(800, 600));
    EXPECT_TRUE(main.centered && main.resizable && main.transparent && main.file_drop);
    EXPECT_FALSE(main.decorations || main.visible || main.always_on_top);

    EXPECT_EQ(splash.label, "splash");
    EXPECT_EQ(splash.page, "/splash.html");
    EXPECT_EQ(std::pair(splash.width, splash.height), std::pair(400, 225));
    EXPECT_TRUE(splash.centered && splash.visible && splash.always_on_top && splash.transparent);
    EXPECT_FALSE(splash.resizable || splash.decorations);

    EXPECT_FALSE(config.automation);
    EXPECT_TRUE(tws::app_config({}, true).automation);
    EXPECT_EQ(tws::app_config({}, true).automation_window, "main");
}

TEST(AppConfig, MainMayCallTheServicesTheFrontEndUsesAndSplashNothing) {
    const shell::PermissionSet permissions = tws::permission_set();
    const char* used_by_front_end[] = {
        "dialog:open",         "dialog:save",          "fs:mkdir",          "fs:write_text_file",
        "fs:write_file",       "path:desktop_dir",     "path:join",         "path:basename",
        "path:dirname",        "event:listen",         "event:unlisten",    "window:minimize",
        "window:toggle_maximize", "window:close",      "window:center",     "window:set_size",
        "window:set_min_size", "window:set_max_size",  "window:set_resizable", "window:set_always_on_top",
        "window:start_dragging", "window:show",        "window:inner_size",
    };
    for (const char* operation : used_by_front_end) {
        EXPECT_TRUE(permissions.allows("main", operation)) << operation;
        EXPECT_FALSE(permissions.allows("splash", operation)) << operation;
    }
    EXPECT_FALSE(permissions.allows("main", "fs:remove"));
    EXPECT_FALSE(permissions.allows("main", "shell:execute"));
}

TEST(AppConfig, PolicyDirectivesInOrder) {
    const auto policy = shell::policy_text(tws::security_policy(), {}, {});
    EXPECT_EQ(policy,
              "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
              "connect-src 'self' twinsweep:; font-src 'self'; "
              "img-src 'self' data: http://127.0.0.1:* http://localhost:*");
}

}  // namespace
