/*
 * Turns raw RGBA pixels into a PNG file in memory, and bytes into base64 text. The encoder puts a
 * filter byte before each row, deflates all rows in one zlib call and writes the signature and
 * three chunks through one framing helper. Both a size mismatch and a zlib failure give an empty
 * vector.
 */
#include "queries/png.hpp"

#include <zlib.h>

#include <array>
#include <string_view>

namespace tws {

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Most significant byte first, as PNG wants it: 258 becomes 0, 0, 1, 2.
    for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the CRC must leave the length out.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data.
    const auto crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> encode_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    if (width == 0 || height == 0 || rgba.size() != row * height) return {};
    // Each row starts with its filter type: 0, none.
    std::vector<std::uint8_t> raw;
    // One byte more per row for the filter type: a 2 × 2 picture has rows of 8 bytes and needs 18.
    raw.reserve((row + 1) * height);
    for (std::size_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto begin = rgba.begin() + static_cast<std::ptrdiff_t>(y * row);
        raw.insert(raw.end(), begin, begin + static_cast<std::ptrdiff_t>(row));
    }
    // The size is the buffer's capacity going into compress2 and the real packed length coming
    // out, hence the resize below.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) {
        return {};
    }
    packed.resize(packed_size);

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put_u32(header, width);
    put_u32(header, height);
    // Bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return png;
}

std::string to_base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Rounds up to whole groups of three: 4 bytes give 6 / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // Three bytes fill 24 bits, read out as four 6-bit digits. The single byte 0x4D gives the
        // digits 19 and 16 and two pads, "TQ==".
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (left > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (left > 2) group |= bytes[i + 2];
        text.push_back(digits[(group >> 18) & 63]);
        text.push_back(digits[(group >> 12) & 63]);
        text.push_back(left > 1 ? digits[(group >> 6) & 63] : '=');
        text.push_back(left > 2 ? digits[group & 63] : '=');
    }
    return text;
}

}  // namespace tws
