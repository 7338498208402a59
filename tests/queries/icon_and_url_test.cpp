#include "queries/png.hpp"
#include "queries/queries.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <future>

namespace tws {
namespace {

using test::TempTree;

constexpr std::array<std::uint8_t, 8> png_signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes.at(at)) << 24 | static_cast<std::uint32_t>(bytes.at(at + 1)) << 16 |
           static_cast<std::uint32_t>(bytes.at(at + 2)) << 8 | bytes.at(at + 3);
}

// The rows of a PNG as encode_png writes it (IHDR, one IDAT, IEND), each
// chunk's CRC checked, after inflating: a filter byte, then the pixels.
std::vector<std::uint8_t> inflated_rows(const std::vector<std::uint8_t>& png, std::size_t expected) {
    EXPECT_TRUE(std::equal(png_signature.begin(), png_signature.end(), png.begin()));
    std::vector<std::uint8_t> rows;
    for (std::size_t at = png_signature.size(); at < png.size();) {
        const std::uint32_t length = u32_at(png, at);
        const auto crc = crc32(0L, &png.at(at + 4), length + 4);
        EXPECT_EQ(u32_at(png, at + 8 + length), static_cast<std::uint32_t>(crc));
        if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                        png.begin() + static_cast<std::ptrdiff_t>(at + 8)) == "IDAT") {
            rows.resize(expected);
            uLongf size = expected;
            EXPECT_EQ(uncompress(rows.data(), &size, &png.at(at + 8), length), Z_OK);
            rows.resize(size);
        }
        at += 12 + length;
    }
    return rows;
}

TEST(IconPng, KeepsEveryPixelAndRefusesAMismatchedSize) {
    const std::vector<std::uint8_t> pixels{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                           13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    const auto png = encode_png(3, 2, pixels);
    EXPECT_EQ(u32_at(png, 16), 3U);  // IHDR width, then height
    EXPECT_EQ(u32_at(png, 20), 2U);
    EXPECT_EQ(inflated_rows(png, 26), (std::vector<std::uint8_t>{0, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                                 0, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    EXPECT_TRUE(encode_png(3, 3, pixels).empty());
    EXPECT_TRUE(encode_png(0, 0, {}).empty());
}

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
        answers.push_back(std::async(std::launch::async, [&tree, name] { return get_system_icon(tree.path(name)); }));
    }
    for (auto& answer : answers) {
        const auto icon = answer.get();
        ASSERT_TRUE(icon.has_value());
        EXPECT_EQ(icon->width, 64U);
        EXPECT_EQ(icon->height, 64U);
        const auto rows = inflated_rows(icon->png, 64 * (1 + 64 * 4));
        ASSERT_EQ(rows.size(), 64U * (1 + 64 * 4));
        // Not a blank square: some pixel is visible.
        bool visible = false;
        for (std::size_t y = 0; y < 64; ++y) {
            for (std::size_t alpha = 4; alpha <= 256; alpha += 4) visible = visible || rows[y * 257 + alpha] != 0;
        }
        EXPECT_TRUE(visible);
    }
    const Json json = *get_system_icon(tree.path("folder"));
    EXPECT_EQ(json.begin().key(), "width");
    // The PNG signature in base64.
    EXPECT_EQ(json["png"].get<std::string>().rfind("iVBORw0KGgo", 0), 0U);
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
