/*
 * Turns the JSON arguments of a scan into a ScanRequest and carries out such a request. A run goes
 * through collection and then detection, both reporting through one Progress, and the paths
 * skipped while collecting are handed on into the answer. Protection is set up before the walk and
 * applied to the groups through a callback given to detection.
 */
#include "scan/scan.hpp"

#include "core/arguments.hpp"
#include "scan/collect.hpp"
#include "scan/detect.hpp"
#include "scan/progress.hpp"
#include "scan/protection.hpp"

#include <future>
#include <optional>

namespace tws {

namespace {
constexpr std::string_view command_name = "scan_duplicates";

}  // namespace

// Keys are checked in a fixed order and the first failure ends the parse, so when several are
// wrong the error names the earliest; protectedPaths comes last.
Expected<ScanRequest> parse_scan_request(const Json& args) {
    ScanRequest request;
    auto paths = path_list_argument(args, command_name, "paths");
    if (!paths) {
        return paths.error();
    }
    auto scan_type = enum_argument(args, command_name, "scanType", &scan_type_named, R"("quick" or "deep")");
    if (!scan_type) {
        return scan_type.error();
    }
    auto scan_depth = enum_argument(args, command_name, "scanDepth", &scan_depth_named, R"("all" or "top")");
    if (!scan_depth) {
        return scan_depth.error();
    }
    auto extensions = string_list_argument(args, command_name, "allowedExtensions");
    if (!extensions) {
        return extensions.error();
    }
    auto min_size = optional_count_argument(args, command_name, "minSize", 0);
    if (!min_size) {
        return min_size.error();
    }
    std::vector<std::string> excluded;
    // Asked for only when present, so a request without the key gets an empty list; a list that is
    // present but ill-typed is still an error.
    if (is_given(args, "excludedPaths")) {
        auto listed = path_list_argument(args, command_name, "excludedPaths");
        if (!listed) {
            return listed.error();
        }
        excluded = std::move(*listed);
    }
    auto skip_hidden = optional_bool_argument(args, command_name, "skipHidden", false);
    if (!skip_hidden) {
        return skip_hidden.error();
    }
    auto omit_streamed = optional_bool_argument(args, command_name, "omitStreamed", false);
    if (!omit_streamed) {
        return omit_streamed.error();
    }
    request.paths = std::move(*paths);
    request.min_size = *min_size;
    request.excluded_paths = std::move(excluded);
    request.skip_hidden = *skip_hidden;
    request.scan_type = *scan_type;
    request.scan_depth = *scan_depth;
    request.allowed_extensions = std::move(*extensions);
    request.omit_streamed = *omit_streamed;
    if (is_given(args, "protectedPaths")) {
        auto listed = path_list_argument(args, command_name, "protectedPaths");
        if (!listed) {
            return listed.error();
        }
        request.protected_paths = std::move(*listed);
    }
    return request;
}

ScanResult run_scan(const ScanRequest& request, EventSink& events) { return run_scan(request, events, ScanSeams{}); }

ScanResult run_scan(const ScanRequest& request, EventSink& events, const ScanSeams& seams) {
    const auto comparison = request.scan_type == ScanType::deep ? scan::Comparison::deep : scan::Comparison::quick;
    scan::Progress progress(events, seams.clock ? seams.clock : scan::Clock(&std::chrono::steady_clock::now));
    progress.begin(scan::Phase::collecting, "Collecting files...");
    // The system's locations are read while the folders are walked.
    std::optional<scan::ProtectionStage> protection;
    if (!seams.without_protection) {
        // A test's substitute is deferred: it runs on the thread that first waits for the result,
        // and not at all if nothing asks for it.
        protection.emplace(seams.system_locations ? std::async(std::launch::deferred, seams.system_locations)
                                                  : scan::ProtectionStage::read_system_locations(),
                           request.protected_paths, request.paths);
    }
    scan::Collection collection = scan::collect_files(request, progress, seams);
    // With nothing collected there are no groups to find: detection and the after_collection hook
    // are passed over, and the answer holds just the skipped items, with groups_streamed left
    // false.
    if (collection.files.empty()) {
        return ScanResult{{}, std::move(collection.skipped)};
    }
    if (seams.after_collection) {
        seams.after_collection();
    }
    scan::GroupStage finish_group;
    // The callback holds protection by reference, so it must not be used once this function has
    // returned. Without the protection stage finish_group stays empty.
    if (protection) {
        finish_group = [&protection](DuplicateGroup& group) { protection->mark(group); };
    }
    return scan::detect_duplicates(collection.files, std::move(collection.skipped), comparison, request.min_size,
                                   progress, seams, finish_group);
}

}  // namespace tws
