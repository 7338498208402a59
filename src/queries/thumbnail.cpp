/*
 * Decides by name whether a file gets a thumbnail, and fetches the picture as base64 text ready
 * for JSON. The name check runs first, so other types never reach the thumbnail call.
 */
#include "queries/thumbnail.hpp"

#include "core/path_text.hpp"
#include "os/thumbnails.hpp"
#include "queries/base64.hpp"

#include <algorithm>
#include <array>

namespace tws {

void to_json(Json& json, const ThumbnailImage& image) {
    json = Json::object();
    json["width"] = image.width;
    json["height"] = image.height;
    json["png"] = image.png;
}

bool has_thumbnail_type(std::string_view file_name_text) {
    // Reduced to the last part first, because get_thumbnail passes a whole path.
    const Extension extension = file_extension(file_name(file_name_text));
    if (!extension.present) return false;
    std::string lower(extension.text);
    // Only ASCII letters are changed, whatever the locale.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    constexpr std::array<std::string_view, 8> types{"png", "jpg", "jpeg", "gif", "bmp", "ico", "webp", "svg"};
    return std::find(types.begin(), types.end(), lower) != types.end();
}

Expected<std::optional<ThumbnailImage>> get_thumbnail(const std::string& path, int size) {
    if (!has_thumbnail_type(path)) return std::optional<ThumbnailImage>();
    // A size of 0 or less asks for 1, and 1000 asks for 256.
    auto made = os::image_thumbnail(path, std::clamp(size, 1, max_thumbnail_size));
    if (!made) return made.error();
    // Success without a picture stays apart from the error above.
    if (!*made) return std::optional<ThumbnailImage>();
    return std::optional<ThumbnailImage>(ThumbnailImage{(*made)->width, (*made)->height, to_base64((*made)->png)});
}

}  // namespace tws
