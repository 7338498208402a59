#pragma once
// The front-end files compiled into the executable: a read-only table of
// Brotli-compressed bytes, sorted by path for binary search.

#include "shell/reply.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct Asset {
    std::string_view path;  // absolute, such as "/index.html"
    std::span<const unsigned char> compressed;
    std::size_t size = 0;  // decompressed
    // Policy hash sources ('sha256-...') of the page's inline scripts.
    std::span<const std::string_view> script_hashes;
};

class AssetTable {
public:
    AssetTable() = default;
    // Precondition: the entries are sorted by path and unique.
    explicit AssetTable(std::span<const Asset> sorted_entries) : m_entries(sorted_entries) {}

    // The entry of exactly this path, or nullptr.
    [[nodiscard]] const Asset* find(std::string_view path) const;
    [[nodiscard]] std::span<const Asset> entries() const { return m_entries; }

private:
    std::span<const Asset> m_entries;
};

// The file's bytes; an error when the stored data is damaged or of the wrong size.
Expected<std::string> decompress(const Asset& asset);

// MIME type from the path's extension; "application/octet-stream" when unknown.
std::string_view content_type(std::string_view path);

bool is_html(std::string_view path);

}  // namespace shell
