// What the app's scheme answers, headers included, for the real asset table
// the build generates from the fixture folder.

#include "shell/scheme.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Declared here by hand rather than taken from a header, so a source with this definition has to
// be linked into the test.
std::span<const shell::Asset> fixture_assets();

namespace {

// What one test serves from: the fixture table, a one-directive policy and the hash of one shell
// script.
struct Site {
    shell::AssetTable assets{fixture_assets()};
    std::vector<shell::PolicyDirective> policy{{"default-src", {"'self'"}}};
    std::vector<std::string> shell_hashes{shell::script_hash_source("window.shell = 1;")};
    // The result points at this object's assets, so the Site has to outlive every SchemeSite made
    // from it.
    [[nodiscard]] shell::SchemeSite site() const { return {"app://localhost", &assets, policy, shell_hashes}; }
};

TEST(Scheme, ServesPagesWithTheirPolicyAndOtherFilesWithTheirType) {
    const Site site;
    const shell::SchemeResponse page = answer_scheme_request(site.site(), "app://localhost/page.html", "/page.html");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("<script"), std::string::npos);
    // ASSERT rather than EXPECT: the lines below dereference the optional and must not run when it
    // is empty.
    ASSERT_TRUE(page.security_policy.has_value());
    // The page's inline scripts and the shell's own injected ones may run.
    const shell::Asset* asset = site.assets.find("/page.html");
    EXPECT_EQ(*page.security_policy, shell::policy_text(site.policy, asset->script_hashes, site.shell_hashes));
    // The comparison above builds its expected text with policy_text too; this one looks for the
    // shell's hash directly.
    EXPECT_NE(page.security_policy->find(site.shell_hashes[0]), std::string::npos);

    // The URI carries a query and the path does not, and the asset is still found.
    const shell::SchemeResponse script =
        answer_scheme_request(site.site(), "app://localhost/assets/app.js?v=1", "/assets/app.js");
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.content_type, "text/javascript");
    EXPECT_EQ(script.body, "export const app = 1;\n");
    EXPECT_FALSE(script.security_policy.has_value());
}

TEST(Scheme, AnswersNotFoundForAnythingButAnExactAssetOfTheOrigin) {
    const Site site;
    const std::pair<const char*, const char*> requests[] = {
        {"app://localhost/missing.html", "/missing.html"},
        {"app://localhost/assets/", "/assets/"},
        {"app://localhost/", "/"},
        {"app://localhost/../page.html", "/../page.html"},
        // Another host under the same scheme is not the app's.
        {"app://localhost.example/page.html", "/page.html"},
        {"app://other/page.html", "/page.html"},
        {"app://localhost", ""},
        {"", "/page.html"},
    };
    for (const auto& [uri, path] : requests) {
        const shell::SchemeResponse answer = answer_scheme_request(site.site(), uri, path);
        EXPECT_EQ(answer.status, 404) << uri;
        EXPECT_EQ(answer.content_type, "text/plain") << uri;
        EXPECT_EQ(answer.body, "not found") << uri;
        EXPECT_FALSE(answer.security_policy.has_value()) << uri;
    }
}

}  // namespace
