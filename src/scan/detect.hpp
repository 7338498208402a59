#pragma once
// Duplicate detection: sizing the collected files, comparing files of equal
// size (by content or by name), the quick scan's name-only pass, batches of
// groups at the throttled points, and the final sort.

#include "os/file_status.hpp"
#include "scan/collect.hpp"
#include "scan/progress.hpp"
#include "scan/records.hpp"
#include "scan/seams.hpp"

#include <functional>

namespace tws::scan {

enum class Comparison { quick, deep };

// Called on each group once it is formed, before it is counted, sent or
// sorted: a later stage's say on its records and its total_size.
using GroupStage = std::function<void(DuplicateGroup&)>;

// Files smaller than min_size take no part. Sends the closing batches and
// the final progress event. The files skipped
// here follow those of collection, given as skipped.
// Precondition: files is not empty.
ScanResult detect_duplicates(const CollectedFiles& files, std::vector<SkippedItem> skipped, Comparison comparison,
                             std::uint64_t min_size, Progress& progress, const ScanSeams& seams,
                             const GroupStage& finish_group = {});

// The record of one file as the front-end sees it, from the metadata that
// the scan's comparison saw. Precondition: the path is valid UTF-8.
DuplicateFile describe_file(std::string_view path, const os::FileStatus& status);

}  // namespace tws::scan
