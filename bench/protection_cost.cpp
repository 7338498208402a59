// What the scan's protection stage costs: deep scans of one root (hot
// cache) with and without it, interleaved, so that load from elsewhere hits
// both alike. After each scan without it, the stage alone is timed on that
// scan's groups (reading the package lists included, which a scan overlaps
// with its walk): its share of the scan holds up better on a busy machine
// than the difference of two scans. Prints one JSON object: every run's wall
// and CPU seconds, the medians, their ratios, and what the scan found.
//
// usage: twinsweep-bench-protection ROOT ROUNDS [EXCLUDED_FOLDER]...

#include "base/json.hpp"
#include "scan/protection.hpp"
#include "scan/scan.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Run {
    double wall = 0;
    double cpu = 0;
    double stage_wall = 0;  // the stage alone, on the groups of a scan without it
    std::size_t groups = 0;
    std::size_t files = 0;
    std::size_t protected_files = 0;
};

Run scan_once(const tws::ScanRequest& request, bool with_protection) {
    tws::ScanSeams seams;
    seams.without_protection = !with_protection;
    tws::NullEventSink events;
    const std::clock_t cpu_start = std::clock();
    const auto start = std::chrono::steady_clock::now();
    const tws::ScanResult result = tws::run_scan(request, events, seams);
    Run run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    run.groups = result.groups.size();
    if (!with_protection) {
        std::vector<tws::DuplicateGroup> groups = result.groups;
        const auto stage_start = std::chrono::steady_clock::now();
        tws::scan::ProtectionStage stage(tws::scan::ProtectionStage::read_system_locations(), {}, request.paths);
        for (auto& group : groups) stage.mark(group);
        run.stage_wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - stage_start).count();
    }
    for (const auto& group : result.groups) {
        run.files += group.files.size();
        run.protected_files += static_cast<std::size_t>(
            std::count_if(group.files.begin(), group.files.end(),
                          [](const tws::DuplicateFile& file) { return file.protection != tws::os::Protection::none; }));
    }
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: twinsweep-bench-protection ROOT ROUNDS [EXCLUDED_FOLDER]...\n";
        return 2;
    }
    tws::ScanRequest request;
    request.paths = {argv[1]};
    request.scan_type = tws::ScanType::deep;
    const int rounds = std::max(1, std::stoi(argv[2]));
    for (int i = 3; i < argc; ++i) request.excluded_paths.emplace_back(argv[i]);

    // Warm-up: the page cache, the dentry cache, the package lists.
    scan_once(request, true);
    std::vector<Run> with;
    std::vector<Run> without;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which goes first, so neither always follows the other.
        if (round % 2 == 0) {
            with.push_back(scan_once(request, true));
            without.push_back(scan_once(request, false));
        } else {
            without.push_back(scan_once(request, false));
            with.push_back(scan_once(request, true));
        }
    }
    const auto field = [](const std::vector<Run>& runs, double Run::*value) {
        std::vector<double> values;
        values.reserve(runs.size());
        for (const Run& run : runs) values.push_back(run.*value);
        return values;
    };
    tws::Json out;
    out["root"] = request.paths.front();
    out["rounds"] = rounds;
    out["with_wall"] = field(with, &Run::wall);
    out["without_wall"] = field(without, &Run::wall);
    out["with_cpu"] = field(with, &Run::cpu);
    out["without_cpu"] = field(without, &Run::cpu);
    const double with_wall = median(field(with, &Run::wall));
    const double without_wall = median(field(without, &Run::wall));
    out["median_with_wall"] = with_wall;
    out["median_without_wall"] = without_wall;
    out["wall_ratio"] = with_wall / without_wall;
    out["cpu_ratio"] = median(field(with, &Run::cpu)) / median(field(without, &Run::cpu));
    out["stage_wall"] = field(without, &Run::stage_wall);
    out["stage_share"] = median(field(without, &Run::stage_wall)) / without_wall;
    out["groups"] = with.back().groups;
    out["files_in_groups"] = with.back().files;
    out["protected_files"] = with.back().protected_files;
    std::cout << tws::to_json_text(out) << "\n";
    return 0;
}
