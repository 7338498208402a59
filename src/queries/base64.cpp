/*
 * Encodes bytes as text by packing up to three of them into a 24-bit group and writing each group
 * as four digits of six bits.
 */
#include "queries/base64.hpp"

#include <string_view>

namespace tws {

std::string to_base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (left > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (left > 2) group |= bytes[i + 2];
        text.push_back(digits[(group >> 18) & 63]);
        text.push_back(digits[(group >> 12) & 63]);
        // A single last byte 0x4D makes the group 0x4D0000, digits 19 and 16, and so "TQ==".
        text.push_back(left > 1 ? digits[(group >> 6) & 63] : '=');
        text.push_back(left > 2 ? digits[group & 63] : '=');
    }
    return text;
}

}  // namespace tws
