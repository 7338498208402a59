#pragma once
// A small picture of an image file, for the results list.

#include "base/error.hpp"
#include "core/event_sink.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tws {

inline constexpr int max_thumbnail_size = 256;

struct ThumbnailImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string png;  // base64 of a PNG file
};

void to_json(Json& json, const ThumbnailImage& image);

// Whether files with this name get a thumbnail: images whose format the
// picture can be made from everywhere (png, jpg, jpeg, gif, bmp, ico, webp,
// svg; any case).
bool has_thumbnail_type(std::string_view file_name);

// The picture fitted into size × size (size at most max_thumbnail_size),
// aspect kept, never enlarged. null for other types, for a link (never
// followed), for a type the system cannot decode, and for an image too
// large to decode at a small size; an error text when the file cannot be read.
Expected<std::optional<ThumbnailImage>> get_thumbnail(const std::string& path, int size);

}  // namespace tws
