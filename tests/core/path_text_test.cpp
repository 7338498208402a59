/*
 * Fixes the rules for paths as text: making them valid UTF-8, cutting them into folder, name and
 * extension, joining them, testing containment and turning them to upper case. Most checks are
 * tables of input and expected output, so a new edge case is a new row. Where the separator or
 * root depends on the platform, both the input and the expected path go through the same platform
 * helper.
 */
#include "core/path_text.hpp"
#include "support/platform.hpp"

#include <gtest/gtest.h>

namespace tws {
namespace {

TEST(PathText, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_EQ(path_text("/data/plain.txt"), "/data/plain.txt");
    EXPECT_EQ(path_text("/data/caf\xc3\xa9"), "/data/caf\xc3\xa9");
    // The byte e9 opens a three-byte sequence in UTF-8, but a dot follows, so that one byte
    // becomes U+FFFD (ef bf bd) and the text after it is kept.
    EXPECT_EQ(path_text("/data/caf\xe9.txt"), "/data/caf\xef\xbf\xbd.txt");
    EXPECT_FALSE(is_valid_utf8("caf\xe9"));
    EXPECT_TRUE(is_valid_utf8("caf\xc3\xa9"));
}

struct NameCase {
    const char* path;
    const char* name;
    const char* parent;
    // Needed beside the text because an empty extension has two meanings: "trailing." has one that
    // is empty, "README" has none.
    bool has_extension;
    const char* extension;
};

class PathParts : public ::testing::TestWithParam<NameCase> {};

TEST_P(PathParts, SplitsNameParentAndExtension) {
    const NameCase& c = GetParam();
    EXPECT_EQ(file_name(c.path), c.name);
    EXPECT_EQ(parent_path(c.path), c.parent);
    // The extension is taken from the name, not the path, so "/data/.." with its empty name has
    // none, and the leading dot of ".profile" does not start one.
    const Extension ext = file_extension(file_name(c.path));
    EXPECT_EQ(ext.present, c.has_extension);
    EXPECT_EQ(ext.text, c.extension);
}

INSTANTIATE_TEST_SUITE_P(Table, PathParts,
                         ::testing::Values(NameCase{"/data/a.txt", "a.txt", "/data", true, "txt"},
                                           NameCase{"/a.txt", "a.txt", "/", true, "txt"},
                                           NameCase{"/data/.profile", ".profile", "/data", false, ""},
                                           NameCase{"/data/archive.tar.gz", "archive.tar.gz", "/data", true, "gz"},
                                           NameCase{"/data/trailing.", "trailing.", "/data", true, ""},
                                           NameCase{"/data/README", "README", "/data", false, ""},
                                           NameCase{"relative.txt", "relative.txt", "", true, "txt"},
                                           NameCase{"/", "", "/", false, ""},
                                           NameCase{"/data/..", "", "/data", false, ""}));

TEST(PathText, SplitsAFileActionPathIntoFolderAndName) {
    struct Case {
        std::string_view path;
        std::string folder;
        std::string name;
    };
    // Unlike parent_path, which gives "" for a bare name, the folder here is "." so that it can be
    // used as a folder. Trailing separators are dropped first: "/data/sub//" gives "/data" and
    // "sub". A last part of "." or ".." gives an empty name.
    for (const auto& [path, folder, name] : std::vector<Case>{
             {"/data/a.txt", "/data", "a.txt"},
             {"/a.txt", "/", "a.txt"},
             {"a.txt", ".", "a.txt"},
             {"/data/sub//", "/data", "sub"},
             {"/", "/", ""},
             {"", ".", ""},
             {"/data/..", "/data", ""},
             {"/data/.", "/data", ""},
         }) {
        const FolderAndName parts = split_path(path);
        EXPECT_EQ(parts.folder, folder) << path;
        EXPECT_EQ(parts.name, name) << path;
    }
}

TEST(PathText, JoinsWithoutDoubleSeparator) {
    using test::platform::native;
    EXPECT_EQ(join_path(native("/data"), "a.txt"), native("/data/a.txt"));
    EXPECT_EQ(join_path(native("/"), "a.txt"), native("/a.txt"));
    // The folder already ends in a separator, so adding one regardless would give two.
    EXPECT_EQ(join_path(native("/data/"), "a.txt"), native("/data/a.txt"));
}

TEST(PathText, APathIsWithinItsFolderAndNotWithinANameThatOnlyStartsTheSame) {
    using test::platform::native;
    struct Case {
        const char* path;
        const char* folder;
        bool within;
    };
    for (const Case& c : {
             // A folder counts as within itself. The "/data/ab" row is why a bare prefix test is
             // not enough: the match must end at a separator or at the end of the path.
             Case{"/data/a/b.txt", "/data/a", true},
             Case{"/data/a", "/data/a", true},
             Case{"/data/ab/b.txt", "/data/a", false},
             Case{"/data", "/data/a", false},
         }) {
        EXPECT_EQ(is_within(native(c.path), native(c.folder)), c.within) << c.path << " in " << c.folder;
    }
    // A root such as "/" already ends in its separator, so a test that first adds another one
    // would miss everything below it.
    const std::string root = test::platform::system_root();
    EXPECT_TRUE(is_within(join_path(root, "data"), root));
}

TEST(PathText, UpperCaseUsesFullUnicodeMapping) {
    EXPECT_EQ(to_upper("jpg"), "JPG");
    EXPECT_EQ(to_upper("Jpg"), "JPG");
    // The literal is cut in two because a hex escape takes every hex digit that follows: "\x9fe"
    // would be read as one escape. The sharp s becomes two letters, so the result can have more
    // characters than the input.
    EXPECT_EQ(to_upper("stra\xc3\x9f"
                       "e"),
              "STRASSE");
    EXPECT_EQ(to_upper("\xc3\xa9t\xc3\xa9"), "\xc3\x89T\xc3\x89");
}

}  // namespace
}  // namespace tws
