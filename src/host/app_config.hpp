#pragma once
// What the host hands to the desktop shell: the settings, the two windows,
// the embedded front-end, its security policy and the permission set.

#include "core/version.hpp"
#include "shell/app.hpp"

#include <span>
#include <string_view>

// The front-end files, generated at build time from the front-end build.
std::span<const shell::Asset> twinsweep_embedded_assets();

namespace tws {

inline constexpr std::string_view app_title = "Corvane Twinsweep";
inline constexpr std::string_view app_identifier = "com.corvane.twinsweep";
inline constexpr std::string_view app_scheme = "twinsweep";

// The policy of every page, before the shell adds the script hashes.
std::vector<shell::PolicyDirective> security_policy();

// `main` may call the listed shell services; `splash` none.
shell::PermissionSet permission_set();

// The one window whose page may invoke backend commands: the splash shows a
// picture and has no use for any, permanent deletion least of all.
inline constexpr std::string_view command_window = "main";

std::vector<shell::WindowConfig> window_table();

// With `automation`, WebDriver may drive the app and gets the main window.
shell::AppConfig app_config(std::span<const shell::Asset> assets, bool automation);

}  // namespace tws
