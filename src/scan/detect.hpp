#pragma once
// Duplicate detection: sizing the collected files, comparing files of equal
// size (by content or by name), the quick scan's name-only pass, batches of
// groups at the throttled points, and the final sort.

#include "scan/collect.hpp"
#include "scan/progress.hpp"
#include "scan/records.hpp"

namespace tws::scan {

enum class Comparison { quick, deep };

// Sends the closing batches and the final progress event.
// Precondition: files is not empty.
ScanResult detect_duplicates(const CollectedFiles& files, Comparison comparison, Progress& progress);

// The record of one file as the front-end sees it. Precondition: the path is valid UTF-8.
DuplicateFile describe_file(std::string_view path, std::uint64_t size);

}  // namespace tws::scan
