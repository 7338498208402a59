#include "queries/thumbnail.hpp"

#include "core/path_text.hpp"
#include "os/thumbnails.hpp"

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
    const Extension extension = file_extension(file_name(file_name_text));
    if (!extension.present) return false;
    std::string lower(extension.text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    constexpr std::array<std::string_view, 8> types{"png", "jpg", "jpeg", "gif", "bmp", "ico", "webp", "svg"};
    return std::find(types.begin(), types.end(), lower) != types.end();
}

std::string base64(std::string_view bytes) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t chunk = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            chunk = (chunk << 8) | (k < left ? static_cast<unsigned char>(bytes[i + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            text.push_back(k <= left ? alphabet[(chunk >> (18 - 6 * k)) & 0x3FU] : '=');
        }
    }
    return text;
}

Expected<std::optional<ThumbnailImage>> get_thumbnail(const std::string& path, int size) {
    if (!has_thumbnail_type(path)) return std::optional<ThumbnailImage>();
    auto made = os::image_thumbnail(path, std::clamp(size, 1, max_thumbnail_size));
    if (!made) return made.error();
    if (!*made) return std::optional<ThumbnailImage>();
    const auto& png = (*made)->png;
    return std::optional<ThumbnailImage>(
        ThumbnailImage{(*made)->width, (*made)->height,
                       base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))});
}

}  // namespace tws
