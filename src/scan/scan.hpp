#pragma once
// The scan: from a request to the sorted duplicate groups. Runs on the
// calling thread from start to end; progress and batches of groups leave
// through the event sink while it works ("scan-progress", "duplicates-batch").

#include "base/error.hpp"
#include "core/event_sink.hpp"
#include "scan/records.hpp"
#include "scan/seams.hpp"

namespace tws {

// Reads the arguments of scan_duplicates. A missing or ill-typed key is an
// argument error naming the command and the key.
Expected<ScanRequest> parse_scan_request(const Json& args);

ScanResult run_scan(const ScanRequest& request, EventSink& events);

ScanResult run_scan(const ScanRequest& request, EventSink& events, const ScanSeams& seams);

}  // namespace tws
