/*
 * Checks the parts behind a file's icon and the filter in front of opening an address. Pixels are
 * encoded by os::encode_png and read back by the platform's decoder, base64 is compared with known
 * text, and get_system_icon is run on real files. For open_url only refusals are tried, each with
 * its exact message.
 */
#include "images.hpp"
#include "os/png.hpp"
#include "queries/base64.hpp"
#include "queries/queries.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <array>
#include <future>

namespace tws {
namespace {

using test::TempTree;

TEST(IconPng, DecodesToEveryPixelAndRefusesAMismatchedSize) {
    // Alpha below full on purpose: the file keeps it apart from the colour.
    const std::vector<std::uint8_t> pixels{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                           13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 255};
    const auto png = os::encode_png(3, 2, pixels);
    ASSERT_TRUE(png) << png.error().message;
    const test::DecodedPng decoded = test::decode_png(*png);
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    // Colour multiplied by alpha would not survive: in the first pixel 3 * 4 / 255 rounds to 0.
    EXPECT_EQ(decoded.rgba, pixels);
    // 3 × 3 pixels need 36 bytes and only 24 are given. An empty picture is refused although its
    // zero bytes fit its size.
    EXPECT_FALSE(os::encode_png(3, 3, pixels));
    EXPECT_FALSE(os::encode_png(0, 0, {}));
}

// Three bytes make four characters, so one byte left over gets "==" and two get "=". The last case
// has bytes above 7F, which must count as 0 to 255 and not as negative chars.
TEST(IconPng, Base64PadsTheLastGroup) {
    for (const auto& [text, encoded] : std::vector<std::pair<std::string, std::string>>{{"", ""},
                                                                                        {"f", "Zg=="},
                                                                                        {"fo", "Zm8="},
                                                                                        {"foo", "Zm9v"},
                                                                                        {"foob", "Zm9vYg=="},
                                                                                        {"\xff\xfe\xfd", "//79"}}) {
        EXPECT_EQ(to_base64(std::vector<std::uint8_t>(text.begin(), text.end())), encoded) << text;
    }
}

TEST(SystemIcon, AnswersA64PixelPngOrNull) {
    TempTree tree("notes.txt = hello\nfolder/\n");
    EXPECT_FALSE(get_system_icon(tree.path("missing")).has_value());
    // Asked from several threads at once: the theme serves them one by one.
    std::vector<std::future<std::optional<IconImage>>> answers;
    for (const char* name : {"notes.txt", "folder", "notes.txt"}) {
        // The lambda uses tree by reference. That holds even when an ASSERT below returns early: a
        // future from std::async waits in its destructor, and answers is destroyed before tree.
        answers.push_back(std::async(std::launch::async, [&tree, name] { return get_system_icon(tree.path(name)); }));
    }
    for (auto& answer : answers) {
        const auto icon = answer.get();
        ASSERT_TRUE(icon.has_value());
        EXPECT_EQ(icon->width, 64U);
        EXPECT_EQ(icon->height, 64U);
        const test::DecodedPng decoded = test::decode_png(icon->png);
        ASSERT_EQ(decoded.width, 64);
        ASSERT_EQ(decoded.height, 64);
        // Not a blank square: some pixel is visible.
        bool visible = false;
        for (std::size_t alpha = 3; alpha < decoded.rgba.size(); alpha += 4)
            visible = visible || decoded.rgba[alpha] != 0;
        EXPECT_TRUE(visible);
    }
    const Json json = *get_system_icon(tree.path("folder"));
    // The keys keep the order they were put in; sorted ones would start with height.
    EXPECT_EQ(json.begin().key(), "width");
    // The PNG signature in base64.
    EXPECT_EQ(json["png"].get<std::string>().rfind("iVBORw0KGgo", 0), 0U);
}

// "https//missing-colon" begins with an allowed name, but without the colon it has no scheme.
TEST(OpenUrl, RefusesEverySchemeButWebAndMail) {
    for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "twinsweep-custom://run",
                                  "/usr/bin/xterm", "", "ftp://example.com/", "https//missing-colon"}) {
        const Status opened = open_url(url);
        ASSERT_FALSE(opened) << url;
        EXPECT_EQ(opened.error().message,
                  "Refused to open " + url + ": only http, https and mailto addresses are opened");
    }
}

// The field name must be found however it is written: in any case, after ";" or an encoded "&", or
// between spaces. Decoding once is not enough: %2561ttach becomes %61ttach, and only then attach.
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
        // The message repeats the address as given, not in its decoded form.
        EXPECT_EQ(opened.error().message,
                  "Refused to open " + url + ": mail addresses that attach files are not opened");
    }
}

}  // namespace
}  // namespace tws
