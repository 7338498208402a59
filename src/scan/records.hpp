#pragma once
// The scan's records and their JSON form. Keys are written in a fixed order.

#include "core/event_sink.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tws {

struct ScanRequest {
    std::vector<std::string> paths;
    std::string scan_type;   // "deep" selects content comparison; anything else the quick one
    std::string scan_depth;  // "top" limits folder roots to their direct entries
    std::vector<std::string> allowed_extensions;
};

struct DuplicateFile {
    std::string id;
    std::string name;
    std::string path;
    std::string full_path;
    std::uint64_t size = 0;
    std::string formatted_size;
    std::string extension;
};

struct DuplicateGroup {
    std::string id;
    std::string group_name;
    std::string size_matches;
    std::string match_percentage;
    std::string comparison_method;
    std::uint64_t total_size = 0;
    std::string formatted_total_size;
    std::vector<DuplicateFile> files;
};

struct ScanProgress {
    double progress = 0;
    std::string current_file;
};

struct ScanResult {
    std::vector<DuplicateGroup> groups;
    std::vector<std::string> skipped_files;
};

void to_json(Json& json, const DuplicateFile& file);
void to_json(Json& json, const DuplicateGroup& group);
void to_json(Json& json, const ScanProgress& progress);
void to_json(Json& json, const ScanResult& result);

// "0 Bytes", "1.50 KB", "16.00 EB": two decimals, units in steps of 1024.
std::string format_size(std::uint64_t bytes);

}  // namespace tws
