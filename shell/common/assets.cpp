/*
 * Looks up bundled assets by path, unpacks their Brotli data and derives a MIME type from the file
 * extension. The lookup hands out a pointer into the table's own entries, and decompression works
 * from such an entry without changing it, so each call unpacks afresh. The type depends on the
 * path text alone, not on the asset's bytes.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace shell {

const Asset* AssetTable::find(std::string_view path) const {
    // The binary search needs the entries sorted by path in the same order that `<` gives; an
    // unsorted table would make existing assets appear missing. lower_bound yields the first path
    // not less than the key, hence the equality check after it.
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), path,
                                     [](const Asset& asset, std::string_view key) { return asset.path < key; });
    if (it == m_entries.end() || it->path != path) {
        return nullptr;
    }
    return &*it;
}

Expected<std::string> decompress(const Asset& asset) {
    std::string bytes(asset.size, '\0');
    std::size_t decoded_size = bytes.size();
    // The size is known, so one call into a buffer of exactly that size is enough;
    // a damaged entry fails here instead of being served truncated.
    const BrotliDecoderResult result = BrotliDecoderDecompress(
        asset.compressed.size(), asset.compressed.data(), &decoded_size, reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) {
        return Error{"damaged asset " + std::string(asset.path), ErrorCondition::other};
    }
    return bytes;
}

namespace {
std::string_view extension_of(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    // A leading dot is part of the name, so ".map" has no extension, while "a/b.min.js" gives
    // "js". Cutting at the last slash first keeps a dot in a folder name from counting.
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    return name.substr(dot + 1);
}
}  // namespace

std::string_view content_type(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> types{{
        {"css", "text/css"},
        {"gif", "image/gif"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"ico", "image/x-icon"},
        {"jpeg", "image/jpeg"},
        {"jpg", "image/jpeg"},
        {"js", "text/javascript"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"mjs", "text/javascript"},
        {"png", "image/png"},
        {"svg", "image/svg+xml"},
        {"ttf", "font/ttf"},
        {"txt", "text/plain"},
        {"wasm", "application/wasm"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
    }};
    std::string extension(extension_of(path));
    // Only ASCII letters are folded, independent of the locale: "PNG" matches "png".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    for (const auto& [known, type] : types) {
        if (known == extension) {
            return type;
        }
    }
    return "application/octet-stream";
}

bool is_html(std::string_view path) { return content_type(path) == "text/html"; }

}  // namespace shell
