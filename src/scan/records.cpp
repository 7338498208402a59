#include "scan/records.hpp"

#include "core/error.hpp"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace tws {

void to_json(Json& json, const DuplicateFile& file) {
    json = Json::object();
    // A scan's answer can hold a million of these. The keys are appended in
    // their fixed order directly, without the map's search for an existing
    // key, into room for exactly nine.
    auto& fields = static_cast<Json::object_t::Container&>(json.get_ref<Json::object_t&>());
    fields.reserve(9);
    fields.emplace_back("id", file.id);
    fields.emplace_back("name", file.name);
    fields.emplace_back("path", file.path);
    fields.emplace_back("full_path", file.full_path);
    fields.emplace_back("size", file.size);
    fields.emplace_back("formatted_size", file.formatted_size);
    fields.emplace_back("extension", file.extension);
    fields.emplace_back("modified", file.modified);
    fields.emplace_back("file_id", file.file_id);
}

void to_json(Json& json, const DuplicateGroup& group) {
    json = Json::object();
    json["id"] = group.id;
    json["group_name"] = group.group_name;
    json["size_matches"] = group.size_matches;
    json["match_percentage"] = group.match_percentage;
    json["comparison_method"] = group.comparison_method;
    json["total_size"] = group.total_size;
    json["formatted_total_size"] = group.formatted_total_size;
    json["files"] = group.files;
}

void to_json(Json& json, const ScanProgress& progress) {
    json = Json::object();
    json["progress"] = progress.progress;
    json["current_file"] = progress.current_file;
}

std::string skip_reason_for_error(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return std::string(skip_reason::permission_denied);
        case ENOENT:
        case ENOTDIR:
        case ESTALE:
            return std::string(skip_reason::vanished);
        default:
            return std::string(skip_reason::read_error) + ": " + os_error_text(error);
    }
}

void to_json(Json& json, const SkippedItem& item) {
    json = Json::object();
    json["path"] = item.path;
    json["reason"] = item.reason;
}

void to_json(Json& json, const ScanResult& result) {
    json = Json::object();
    json["groups"] = result.groups;
    Json paths = Json::array();
    for (const SkippedItem& item : result.skipped_items) {
        paths.push_back(item.path);
    }
    json["skipped_files"] = std::move(paths);
    json["skipped_items"] = result.skipped_items;
}

std::string format_size(std::uint64_t bytes) {
    if (bytes == 0) {
        return "0 Bytes";
    }
    static constexpr std::array<const char*, 9> units{"Bytes", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    const double ln_1024 = 6.931471805599453;
    const double exponent = std::floor(std::log(static_cast<double>(bytes)) / ln_1024);
    const std::size_t unit = exponent < 0 ? 0 : static_cast<std::size_t>(exponent);
    const double value = static_cast<double>(bytes) / std::pow(1024.0, static_cast<double>(unit));
    // printf rounds the exact binary value, ties to even (1152 -> 1.12 KB).
    std::array<char, 64> text{};
    static_cast<void>(
        std::snprintf(text.data(), text.size(), "%.2f %s", value, units[std::min(unit, units.size() - 1)]));
    return text.data();
}

}  // namespace tws
