#include "queries/queries.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <future>

namespace tws {
namespace {

using test::TempTree;

TEST(SystemIcon, AnswersA64PixelRgbaImageOrNull) {
    TempTree tree("notes.txt = hello\nfolder/\n");
    EXPECT_FALSE(get_system_icon(tree.path("missing")).has_value());
    // Asked from several threads at once: the theme serves them one by one.
    std::vector<std::future<std::optional<IconImage>>> answers;
    for (const char* name : {"notes.txt", "folder", "notes.txt"}) {
        answers.push_back(std::async(std::launch::async, [&tree, name] { return get_system_icon(tree.path(name)); }));
    }
    for (auto& answer : answers) {
        const auto icon = answer.get();
        ASSERT_TRUE(icon.has_value());
        EXPECT_EQ(icon->width, 64U);
        EXPECT_EQ(icon->height, 64U);
        EXPECT_EQ(icon->rgba.size(), 16384U);
        // Not a blank square: some pixel is visible.
        bool visible = false;
        for (std::size_t alpha = 3; alpha < icon->rgba.size(); alpha += 4) visible = visible || icon->rgba[alpha] != 0;
        EXPECT_TRUE(visible);
    }
    const Json json = *get_system_icon(tree.path("folder"));
    EXPECT_EQ(json.begin().key(), "width");
    EXPECT_EQ(json["rgba"].size(), 16384U);
}

TEST(OpenUrl, RefusesEverySchemeButWebAndMail) {
    for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "twinsweep-custom://run",
                                  "/usr/bin/xterm", "", "ftp://example.com/", "https//missing-colon"}) {
        const Status opened = open_url(url);
        ASSERT_FALSE(opened) << url;
        EXPECT_EQ(opened.error().message,
                  "Refused to open " + url + ": only http, https and mailto addresses are opened");
    }
}

TEST(OpenUrl, RefusesMailAddressesThatAttachFiles) {
    for (const std::string url : {
             "mailto:a@example.com?attach=/home/me/.ssh/id_rsa",
             "mailto:a@example.com?subject=hi&attachment=file:///etc/shadow",
             "MAILTO:a@example.com?body=x;ATTACH=/etc/passwd",
             "mailto:a@example.com?subject=hi&AtTaChMeNt=~/notes",
             "mailto:a@example.com?%61ttach=/etc/passwd",
             "mailto:a@example.com?attach%6Dent=/etc/passwd",
             "mailto:a@example.com?%2561ttach=/etc/passwd",
             "mailto:a@example.com?subject=hi%26attach%3D/etc/passwd",
             "mailto:a@example.com%3Fattach=/etc/passwd",
             "mailto:a@example.com?subject=hi& attach =/etc/passwd",
             "mailto:a@example.com?attach",
         }) {
        const Status opened = open_url(url);
        ASSERT_FALSE(opened) << url;
        EXPECT_EQ(opened.error().message,
                  "Refused to open " + url + ": mail addresses that attach files are not opened");
    }
}

}  // namespace
}  // namespace tws
