/*
 * Builds the settings that run_application hands to the shell when it creates the application.
 * app_config gathers the window table, page policy and permission set made by the other functions
 * here. The window labels tie them together: permissions are granted by label, and the start-up
 * code finds its windows by label, so a renamed window must be renamed everywhere.
 */
#include "host/app_config.hpp"

namespace tws {

// Kinds of content without a directive of their own, such as media, fall back to default-src and
// so to the page's own origin. Browsers ignore 'unsafe-inline' in a directive that also holds a
// hash, so it stops counting for scripts once script-src is given one. Images may also come from
// data: URLs and from any port of this machine over http.
std::vector<shell::PolicyDirective> security_policy() {
    // A scheme source in a policy ends in a colon: "twinsweep" becomes "twinsweep:".
    const std::string scheme_source = std::string(app_scheme) + ":";
    return {
        {"default-src", {"'self'"}},
        {"script-src", {"'self'", "'unsafe-inline'"}},
        {"style-src", {"'self'", "'unsafe-inline'"}},
        {"connect-src", {"'self'", scheme_source}},
        {"font-src", {"'self'"}},
        {"img-src", {"'self'", "data:", "http://127.0.0.1:*", "http://localhost:*"}},
    };
}

// These are the shell's own services; the backend commands are limited separately, by
// command_window in dispatch_command. A new shell call in the page needs its name here.
shell::PermissionSet permission_set() {
    shell::PermissionSet permissions;
    permissions.allow("main", {
                                  "app:name",
                                  "app:version",
                                  "app:identifier",
                                  "event:listen",
                                  "event:unlisten",
                                  "dialog:open",
                                  "dialog:save",
                                  "dialog:message",
                                  "dialog:ask",
                                  "dialog:confirm",
                                  "fs:mkdir",
                                  "fs:write_text_file",
                                  "fs:write_file",
                                  "path:desktop_dir",
                                  "path:join",
                                  "path:basename",
                                  "path:dirname",
                                  "window:minimize",
                                  "window:toggle_maximize",
                                  "window:close",
                                  "window:show",
                                  "window:center",
                                  "window:set_size",
                                  "window:set_min_size",
                                  "window:set_max_size",
                                  "window:set_resizable",
                                  "window:set_always_on_top",
                                  "window:start_dragging",
                                  "window:is_maximized",
                                  "window:is_visible",
                                  "window:is_decorated",
                                  "window:is_resizable",
                                  "window:inner_size",
                                  "window:outer_position",
                                  "window:scale_factor",
                                  "window:title",
                              });
    return permissions;
}

std::vector<shell::WindowConfig> window_table() {
    shell::WindowConfig main_window;
    main_window.label = "main";
    main_window.page = "index.html";
    main_window.title = std::string(app_title);
    main_window.width = 800;
    main_window.height = 600;
    // Without the system's frame, the page has to offer moving, minimising and closing itself,
    // which is what window:start_dragging, window:minimize and window:close are granted for.
    main_window.decorations = false;
    main_window.transparent = true;
    // Starts hidden: hand_over_after_splash has it drawn unseen and shows it once the splash is
    // closed.
    main_window.visible = false;

    // Needs no permissions entry, as its page calls no service. The label must stay "splash", or
    // the hand-over fails with not_found.
    shell::WindowConfig splash;
    splash.label = "splash";
    splash.page = "/splash.html";
    splash.width = 400;
    splash.height = 225;
    splash.resizable = false;
    splash.decorations = false;
    splash.transparent = true;
    splash.always_on_top = true;
    return {main_window, splash};
}

shell::AppConfig app_config(std::span<const shell::Asset> assets, bool automation) {
    shell::AppConfig config;
    config.title = std::string(app_title);
    config.version = std::string(app_version);
    config.identifier = std::string(app_identifier);
    config.icon_name = std::string(app_identifier);
    config.scheme = std::string(app_scheme);
    config.windows = window_table();
    config.assets = shell::AssetTable(assets);
    config.policy = security_policy();
    config.permissions = permission_set();
#ifndef NDEBUG
    // Only in builds without NDEBUG, so release builds leave the shell's default in place.
    config.developer_tools = true;
#endif
    config.automation = automation;
    config.automation_window = "main";
    // A second start passes its folders to the running instance; run_application then gets a null
    // app and exits with status 0.
    config.single_instance = true;
    return config;
}

}  // namespace tws
