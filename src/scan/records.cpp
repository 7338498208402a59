/*
 * Holds the words and the JSON form of the scan's records. Codes and display words come from
 * tables indexed by the enums, and the to_json overloads nest: a result converts its groups, a
 * group its files, and each skipped item its cause. Names, extensions, ids and formatted sizes of
 * a file are derived from its stored fields when asked for, not kept in the record. An answer can
 * leave out groups that were already streamed and give just their order.
 */
#include "scan/records.hpp"

#include "base/error.hpp"
#include "core/path_text.hpp"
#include "os/file_status.hpp"
#include "scan/collect.hpp"

#include <array>
#include <cmath>
#include <cstdio>

namespace tws {

// The match is exact and case-sensitive: "Deep" gives nullopt, and the caller decides what that
// means.
std::optional<ScanType> scan_type_named(std::string_view text) {
    if (text == "quick") return ScanType::quick;
    if (text == "deep") return ScanType::deep;
    return std::nullopt;
}

std::optional<ScanDepth> scan_depth_named(std::string_view text) {
    if (text == "all") return ScanDepth::all;
    if (text == "top") return ScanDepth::top;
    return std::nullopt;
}

std::string_view DuplicateFile::name() const { return file_name(full_path); }

std::string_view DuplicateFile::path() const { return parent_path(full_path); }

std::string DuplicateFile::formatted_size() const { return format_size(size); }

// A name without an extension gives an empty string, so the field is still present in the JSON.
std::string DuplicateFile::extension() const {
    const Extension found = file_extension(name());
    return found.present ? scan::upper_case(found.text) : std::string();
}

// Rebuilds a status from the stored device and inode so that the text comes from the same function
// as other ids; the remaining status fields keep their defaults.
std::string DuplicateFile::file_id() const {
    os::FileStatus status;
    status.device = device;
    status.inode = inode;
    return os::file_id_text(status);
}

namespace {

struct GroupKindWords {
    std::string_view code;
    std::string_view method;
    std::string_view percentage;
};

// In the order of the enum.
constexpr std::array<GroupKindWords, 3> group_kind_words{{
    {"content", "Byte-by-Byte (SHA-256)", "100%"},
    {"size_and_name", "Size & Name Meta Match", "Potentially 90%"},
    {"name_only", "Name-Only Match", "Potentially 75%"},
}};

// An enum value is the index of its row. A reason inserted in the middle of the enum needs its row
// at the same place, or every later reason gets its neighbour's words.
struct SkipReasonWords {
    std::string_view code;
    std::string_view words;
};

// In the order of the enum.
constexpr std::array<SkipReasonWords, 6> skip_reason_table{{
    {"permission_denied", "permission denied"},
    {"invalid_name", "name is not valid UTF-8"},
    {"vanished", "vanished during the scan"},
    {"read_error", "read error"},
    {"trash_folder", "trash folder"},
    {"symbolic_link", "symbolic link"},
}};

}  // namespace

// The lookups here use at(), so a kind or reason beyond its table throws std::out_of_range instead
// of reading past the end.
std::string_view group_kind_code(GroupKind kind) { return group_kind_words.at(static_cast<std::size_t>(kind)).code; }

std::string_view comparison_method(GroupKind kind) {
    return group_kind_words.at(static_cast<std::size_t>(kind)).method;
}

std::string_view match_percentage(GroupKind kind) {
    return group_kind_words.at(static_cast<std::size_t>(kind)).percentage;
}

std::string_view skip_reason_code(SkipReason reason) {
    return skip_reason_table.at(static_cast<std::size_t>(reason)).code;
}

std::string_view skip_reason_words(SkipReason reason) {
    return skip_reason_table.at(static_cast<std::size_t>(reason)).words;
}

// A cause with a detail reads "read error: " followed by the detail; without one the words stand
// alone.
std::string SkippedItem::reason() const {
    std::string text(skip_reason_words(cause.reason));
    if (!cause.detail.empty()) text.append(": ").append(cause.detail);
    return text;
}

void to_json(Json& json, const DuplicateFile& file) {
    json = Json::object();
    // A scan's answer can hold a million of these. The keys are appended in
    // their fixed order directly, without the map's search for an existing
    // key, into room for exactly eleven.
    auto& fields = static_cast<Json::object_t::Container&>(json.get_ref<Json::object_t&>());
    // Nothing looks for an earlier key, so a name appended twice would appear twice. A field added
    // below needs this figure raised, or the container has to grow for every file.
    fields.reserve(11);
    fields.emplace_back("id", file.id());
    fields.emplace_back("name", std::string(file.name()));
    fields.emplace_back("path", std::string(file.path()));
    fields.emplace_back("full_path", file.full_path);
    fields.emplace_back("size", file.size);
    fields.emplace_back("formatted_size", file.formatted_size());
    fields.emplace_back("extension", file.extension());
    fields.emplace_back("modified", file.modified);
    fields.emplace_back("file_id", file.file_id());
    fields.emplace_back("status_changed", file.status_changed);
    // The key is written either way, with null for an unprotected file, so the object has the same
    // eleven fields for each file.
    if (file.protection == os::Protection::none) {
        fields.emplace_back("protected", nullptr);
    } else {
        fields.emplace_back("protected", std::string(os::protection_code(file.protection)));
    }
}

void to_json(Json& json, const DuplicateGroup& group) {
    json = Json::object();
    json["id"] = group.id;
    json["group_name"] = group.group_name;
    json["size_matches"] = group.size_matches;
    json["match_percentage"] = std::string(match_percentage(group.kind));
    json["comparison_method"] = std::string(comparison_method(group.kind));
    json["total_size"] = group.total_size;
    json["formatted_total_size"] = group.formatted_total_size;
    json["files"] = group.files;
    json["kind_code"] = std::string(group_kind_code(group.kind));
}

void to_json(Json& json, const ScanProgress& progress) {
    json = Json::object();
    json["progress"] = progress.progress;
    json["current_file"] = progress.current_file;
    json["files_found"] = progress.files_found;
    json["bytes_to_hash"] = progress.bytes_to_hash;
    json["bytes_hashed"] = progress.bytes_hashed;
    json["files_to_open"] = progress.files_to_open;
    json["files_opened"] = progress.files_opened;
    // Null stands for no estimate yet, which differs from 0, an estimate that nothing is left.
    json["seconds_left"] = progress.seconds_left ? Json(*progress.seconds_left) : Json(nullptr);
}

// A file that changed meanwhile is reported like one that is gone. Only the default case carries
// the system's error text, as the other reasons explain themselves.
SkipCause skip_cause_for_error(int error) {
    switch (condition_of(error)) {
        case ErrorCondition::permission_denied:
            return SkipReason::permission_denied;
        case ErrorCondition::not_found:
        case ErrorCondition::changed_meanwhile:
            return SkipReason::vanished;
        default:
            return {SkipReason::read_error, os_error_text(error)};
    }
}

void to_json(Json& json, const SkippedItem& item) {
    json = Json::object();
    json["path"] = item.path;
    json["reason"] = item.reason();
    json["reason_code"] = std::string(skip_reason_code(item.cause.reason));
}

namespace {

// Writes the skipped items twice in the same order: as bare paths, and as objects with path,
// reason and code.
void add_skipped(Json& json, const std::vector<SkippedItem>& items) {
    Json paths = Json::array();
    for (const SkippedItem& item : items) {
        paths.push_back(item.path);
    }
    json["skipped_files"] = std::move(paths);
    json["skipped_items"] = items;
}

}  // namespace

void to_json(Json& json, const ScanResult& result) {
    json = Json::object();
    json["groups"] = result.groups;
    add_skipped(json, result.skipped_items);
}

// With streamed groups the array is empty and group_order alone tells the receiver how to arrange
// the groups it already has. The ids are written in either case.
Json answer_without_streamed(const ScanResult& result) {
    Json json = Json::object();
    json["groups"] = result.groups_streamed ? Json::array() : Json(result.groups);
    add_skipped(json, result.skipped_items);
    Json order = Json::array();
    for (const DuplicateGroup& group : result.groups) {
        order.push_back(group.id);
    }
    json["group_order"] = std::move(order);
    return json;
}

std::string format_size(std::uint64_t bytes) {
    if (bytes == 0) {
        return "0 Bytes";
    }
    static constexpr std::array<const char*, 9> units{"Bytes", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    const double ln_1024 = 6.931471805599453;
    const double exponent = std::floor(std::log(static_cast<double>(bytes)) / ln_1024);
    const std::size_t unit = exponent < 0 ? 0 : static_cast<std::size_t>(exponent);
    // printf rounds the exact binary value, ties to even (1152 -> 1.12 KB).
    // Below 2^53 that value is bytes / 1024^unit exactly, and the rounding is
    // done here in integers: a scan's answer formats a size for every file.
    if (bytes < (std::uint64_t{1} << 53)) {
        // A unit is a power of 1024, so dividing by it is a shift of 10 bits per step. Below 2^53
        // the product with 100 stays under 2^60 and cannot overflow.
        const unsigned shift = 10 * static_cast<unsigned>(unit);
        const std::uint64_t hundredths = bytes * 100;
        std::uint64_t rounded = hundredths >> shift;
        // Plain bytes have no remainder to round, and a shift of zero would make the shift for
        // half invalid.
        if (shift > 0) {
            const std::uint64_t rest = hundredths - (rounded << shift);
            const std::uint64_t half = std::uint64_t{1} << (shift - 1);
            // 1408 bytes are 137.5 hundredths of a KB: a tie on an odd 137, which goes up to 1.38
            // KB. For 1152 the tie is on 112, which is even and stays.
            if (rest > half || (rest == half && (rounded & 1) != 0)) {
                ++rounded;
            }
        }
        std::string text = std::to_string(rounded / 100);
        text += '.';
        // Both decimals are written digit by digit to keep a leading zero: 105 hundredths give
        // "1.05".
        text += static_cast<char>('0' + rounded / 10 % 10);
        text += static_cast<char>('0' + rounded % 10);
        text += ' ';
        text += units[std::min(unit, units.size() - 1)];
        return text;
    }
    // From 2^53 up a double may not hold the byte count exactly, so the figure is computed in
    // floating point and rounded by snprintf.
    const double value = static_cast<double>(bytes) / std::pow(1024.0, static_cast<double>(unit));
    std::array<char, 64> text{};
    static_cast<void>(
        std::snprintf(text.data(), text.size(), "%.2f %s", value, units[std::min(unit, units.size() - 1)]));
    return text.data();
}

}  // namespace tws
