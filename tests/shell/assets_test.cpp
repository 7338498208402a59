// The asset table as the build generates it: lookup by exact path,
// decompression, content types, and the inline-script hashes of pages.

#include "shell/assets.hpp"
#include "shell/policy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks lookup, decompression, script hashes and content types against a fixture of three assets.
// Each asset test builds a table over the span from fixture_assets(), takes an asset from find()
// and hands it to decompress() or reads its script_hashes. Two tests keep using the result after
// the temporary table is gone, so they rely on find() pointing into the fixture data and not into
// the table.
std::span<const shell::Asset> fixture_assets();

namespace {

TEST(AssetTable, FindsExactPathsOnlyAndDecompressesThem) {
    const shell::AssetTable table(fixture_assets());
    ASSERT_EQ(table.entries().size(), 3U);

    const shell::Asset* script = table.find("/assets/app.js");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(shell::decompress(*script).value(), "export const app = 1;\n");

    const shell::Asset* empty = table.find("/empty.txt");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(shell::decompress(*empty).value(), "");

    // Near misses on each side of a real path: no leading slash, a trailing slash, other case, a
    // dot-dot route to a page that exists, and /page.htm, which is a mere prefix of /page.html.
    // The empty string sorts before every entry and /zzz after every entry.
    for (const char* missing :
         {"", "/", "assets/app.js", "/assets/app.js/", "/ASSETS/app.js", "/assets/../page.html", "/page.htm", "/zzz"}) {
        EXPECT_EQ(table.find(missing), nullptr) << missing;
    }
}

TEST(AssetTable, DamagedDataIsRefusedNotServedTruncated) {
    const shell::Asset& real = *shell::AssetTable(fixture_assets()).find("/assets/app.js");
    // Drops the last compressed byte but keeps the declared size, so the stream ends too early.
    std::vector<unsigned char> cut(real.compressed.begin(), real.compressed.end() - 1);
    const shell::Asset truncated{real.path, cut, real.size, {}};
    EXPECT_FALSE(shell::decompress(truncated));
    // The data is whole here and just the declared size is one too large, so an intact stream is
    // not enough: the size must match as well.
    const shell::Asset wrong_size{real.path, real.compressed, real.size + 1, {}};
    EXPECT_FALSE(shell::decompress(wrong_size));
}

TEST(AssetTable, PagesCarryTheHashesOfTheirInlineScriptsOnly) {
    const shell::Asset* page = shell::AssetTable(fixture_assets()).find("/page.html");
    ASSERT_NE(page, nullptr);
    // The module script has a src and is left out; the two inline ones are
    // hashed exactly as written, whatever the tag's case or other attributes.
    const std::vector<std::string_view> hashes(page->script_hashes.begin(), page->script_hashes.end());
    const std::string first = shell::script_hash_source("console.log('first');");
    const std::string second = shell::script_hash_source("window.second = 2;");
    // Comparing whole vectors fixes the number and the order of the hashes, so an extra entry for
    // the script with a src would fail too.
    EXPECT_EQ(hashes, (std::vector<std::string_view>{first, second}));
    EXPECT_TRUE(shell::AssetTable(fixture_assets()).find("/assets/app.js")->script_hashes.empty());
}

TEST(ContentType, ComesFromTheExtension) {
    // The extension counts from the last dot of the last path segment: /dir.js/file has none, and
    // /archive.tar.unknown is judged by "unknown". A leading dot, as in /.hidden, starts a name
    // and not an extension. LOGO.PNG shows that case is ignored.
    const std::vector<std::pair<std::string_view, std::string_view>> cases{
        {"/index.html", "text/html"},
        {"/assets/index-CNaMwaSU.js", "text/javascript"},
        {"/assets/index-B5sp9J9z.css", "text/css"},
        {"/folder.svg", "image/svg+xml"},
        {"/logo.png", "image/png"},
        {"/LOGO.PNG", "image/png"},
        {"/font.woff2", "font/woff2"},
        {"/noextension", "application/octet-stream"},
        {"/.hidden", "application/octet-stream"},
        {"/dir.js/file", "application/octet-stream"},
        {"/archive.tar.unknown", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(shell::content_type(path), type) << path;
    }
}

}  // namespace
