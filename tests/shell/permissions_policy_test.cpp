// Permission checks per window, and the policy text with the script hashes.

#include "shell/permissions.hpp"
#include "shell/policy.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

// Checks who may call what, and the policy text built from directives and script hashes.
// PermissionSet is filled with allow() and asked with allows(), which matches the window and the
// operation as exact strings. policy_text() joins directives in the order given and adds the
// hashes to the one that governs scripts, in the form script_hash_source() produces.
TEST(PermissionSet, AllowsOnlyListedOperationsOfListedWindows) {
    shell::PermissionSet permissions;
    permissions.allow("main", {"dialog:open", "fs:mkdir"});
    EXPECT_TRUE(permissions.allows("main", "dialog:open"));
    EXPECT_TRUE(permissions.allows("main", "fs:mkdir"));
    EXPECT_FALSE(permissions.allows("main", "fs:write_file"));
    // A prefix is no wildcard, and a trailing space makes a different name.
    EXPECT_FALSE(permissions.allows("main", "dialog:"));
    EXPECT_FALSE(permissions.allows("main", "dialog:open "));
    EXPECT_FALSE(permissions.allows("splash", "dialog:open"));
    EXPECT_FALSE(permissions.allows("", "dialog:open"));
    EXPECT_EQ(shell::permission_error_text("splash", "fs:mkdir"),
              "permission denied: `fs:mkdir` is not allowed in window `splash`");
}

TEST(Policy, AppendsPageAndShellHashesToScriptSrc) {
    const std::vector<shell::PolicyDirective> directives{
        {"default-src", {"'self'"}},
        {"script-src", {"'self'", "'unsafe-inline'"}},
        {"img-src", {"'self'", "data:"}},
    };
    const std::array<std::string_view, 1> page{"'sha256-page'"};
    const std::array<std::string, 2> shell_hashes{"'sha256-one'", "'sha256-two'"};
    // The directive's own sources come first, then the page's hashes, then the shell's; the other
    // directives are unchanged.
    EXPECT_EQ(shell::policy_text(directives, page, shell_hashes),
              "default-src 'self'; script-src 'self' 'unsafe-inline' 'sha256-page' 'sha256-one' 'sha256-two'; "
              "img-src 'self' data:");
    EXPECT_EQ(shell::policy_text(directives, {}, {}),
              "default-src 'self'; script-src 'self' 'unsafe-inline'; img-src 'self' data:");
    // Without a script-src of its own the hashes still restrict scripts.
    const std::vector<shell::PolicyDirective> no_script{{"default-src", {"'self'"}}};
    // A script-src replaces default-src for scripts instead of adding to it, so the new directive
    // has to repeat 'self' before the hash, or the page's own script files would be blocked.
    EXPECT_EQ(shell::policy_text(no_script, page, {}), "default-src 'self'; script-src 'self' 'sha256-page'");
}

TEST(Policy, HashSourceIsTheBase64Sha256OfTheExactText) {
    // Known digests: SHA-256 of "" and of "abc".
    EXPECT_EQ(shell::script_hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
    EXPECT_EQ(shell::script_hash_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
    // One trailing space gives another hash, so a script must be hashed without trimming, or the
    // browser's own hash of it would not match.
    EXPECT_NE(shell::script_hash_source("abc "), shell::script_hash_source("abc"));
}

}  // namespace
