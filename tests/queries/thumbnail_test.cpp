// Thumbnails of real image files written for the test.

#include "queries/thumbnail.hpp"
#include "support/temp_tree.hpp"

#include "images.hpp"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace tws {
namespace {

using test::TempTree;

// ASSERT_TRUE can only be used in a function returning void. When it fails it leaves this helper,
// not the test that called it.
void write_image(const std::string& path, int width, int height, const char* type) {
    ASSERT_TRUE(test::write_image(path, width, height, type)) << path;
}

// The CRC that PNG chunks carry, computed bit by bit with the reflected polynomial. Subtracting
// the low bit from 0 gives a mask of all ones or all zeros, so the polynomial is applied only when
// that bit is set. The cast to unsigned char keeps bytes above 0x7f from being sign-extended.
std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

// PNG stores its integers most significant byte first: 40000 is 0x9C40 and becomes 00 00 9c 40.
std::string big_endian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A PNG whose header claims width × height pixels, with no pixel data.
std::string png_header_only(std::uint32_t width, std::uint32_t height) {
    // The explicit length 5 keeps the zero bytes, at which a plain literal would end.
    const std::string ihdr = "IHDR" + big_endian(width) + big_endian(height) + std::string("\x08\x02\x00\x00\x00", 5);
    // The chunk length 13 counts the data alone (4 + 4 + 5), while the checksum covers the type
    // "IHDR" as well.
    return std::string("\x89PNG\r\n\x1a\n", 8) + big_endian(13) + ihdr + big_endian(crc32(ihdr));
}

// Gathers six bits per character and emits a byte whenever eight are waiting. For "TQ==", T is 19
// and Q is 16, so bits is 19 × 64 + 16 = 1232 with count 12; 1232 >> 4 is 77, the letter M, and
// the four bits left over are dropped at the padding.
std::vector<std::uint8_t> from_base64(std::string_view text) {
    static constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const auto digit = digits.find(c);
        if (digit == std::string_view::npos) break;  // the padding
        bits = (bits << 6) | static_cast<std::uint32_t>(digit);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return bytes;
}

// The size of the PNG the answer carries, read back from its bytes.
std::pair<int, int> decoded_size(const std::string& base64_png) {
    const test::DecodedPng decoded = test::decode_png(from_base64(base64_png));
    return {decoded.width, decoded.height};
}

TEST(Thumbnail, FitsTheImageIntoTheSizeKeepingItsShapeAndNeverEnlarging) {
    TempTree tree;
    write_image(tree.path("wide.png"), 600, 300, "png");
    write_image(tree.path("tall.jpg"), 500, 1000, "jpeg");
    write_image(tree.path("small.PNG"), 100, 50, "png");
    write_image(tree.path("photo.bmp"), 300, 300, "bmp");
    // Name, requested size, expected width and height. The longer side is brought down to the
    // size: 600 × 300 at 256 gives 256 × 128, and 500 × 1000 gives 128 × 256. 100 × 50 stays as it
    // is even at 1000.
    const std::vector<std::tuple<std::string, int, std::uint32_t, std::uint32_t>> cases{
        {"wide.png", 256, 256, 128}, {"wide.png", 64, 64, 32},     {"tall.jpg", 256, 128, 256},
        {"small.PNG", 256, 100, 50}, {"small.PNG", 1000, 100, 50}, {"photo.bmp", 256, 256, 256},
    };
    for (const auto& [name, size, width, height] : cases) {
        const auto answer = get_thumbnail(tree.path(name), size);
        ASSERT_TRUE(answer) << name << ": " << answer.error().message;
        // The answer has two layers: the outer one fails on an error, the inner one is empty when
        // there is no thumbnail to show.
        ASSERT_TRUE(answer->has_value()) << name;
        const ThumbnailImage& image = **answer;
        EXPECT_EQ(std::make_pair(image.width, image.height), std::make_pair(width, height)) << name << " " << size;
        EXPECT_EQ(decoded_size(image.png), std::make_pair(static_cast<int>(width), static_cast<int>(height))) << name;
    }
}

TEST(Thumbnail, NullForWhatIsNoImageHere) {
    TempTree tree("notes.txt = hello\nfake.png = not a picture\n");
    write_image(tree.path("real.png"), 40, 40, "png");
    // Real PNG bytes under a text name, the reverse of fake.png: neither the name nor the content
    // is enough alone.
    write_image(tree.path("picture.txt"), 40, 40, "png");
    tree.symlink("link.png", "real.png");
    tree.make_dir("folder.png");
    // 33 bytes that claim 1.6 billion pixels; the checksum is right, so the header itself is well
    // formed.
    tree.write("huge.png", png_header_only(40000, 40000));
    for (const char* name : {"notes.txt", "picture.txt", "link.png", "folder.png", "fake.png", "huge.png"}) {
        const auto answer = get_thumbnail(tree.path(name), 256);
        ASSERT_TRUE(answer) << name << ": " << answer.error().message;
        EXPECT_FALSE(answer->has_value()) << name;
    }
}

TEST(Thumbnail, AnErrorForWhatCannotBeRead) {
    TempTree tree;
    write_image(tree.path("real.png"), 40, 40, "png");
    const auto missing = get_thumbnail(tree.path("missing.png"), 256);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, test::missing_file_text());
    const std::string path = tree.path("real.png");
    // The outcome is reduced to one text, so an unexpected success shows up as "answered" in the
    // mismatch.
    const Json seen = test::run_with_file_unreadable(path, [&] {
        const auto answer = get_thumbnail(path, 256);
        return answer ? Json("answered") : Json(answer.error().message);
    });
    EXPECT_EQ(seen, test::unreadable_file_text());
}

}  // namespace
}  // namespace tws
