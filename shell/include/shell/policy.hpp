#pragma once
// The content security policy sent with every HTML page.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct PolicyDirective {
    std::string name;
    std::vector<std::string> sources;
};

// "name src src; name src" with the extra hash sources appended to
// script-src (added there when the table lacks it). Browsers ignore
// 'unsafe-inline' for scripts once a hash is present, so only the listed
// inline scripts run.
std::string policy_text(std::span<const PolicyDirective> directives,
                        std::span<const std::string_view> page_script_hashes,
                        std::span<const std::string> shell_script_hashes);

// "'sha256-<base64 of the digest>'" for a script's text.
std::string script_hash_source(std::string_view script_text);

}  // namespace shell
