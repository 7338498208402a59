#!/usr/bin/env bash
# Measures the results list of the real application on deep scans that find
# 25,000 and 100,000 duplicate groups: "Start Scan" to the marked list against
# the CLI's deep scan of the same tree, the longest main-thread task while
# batches stream in and when the final list lands, toggling a mark, memory,
# scrolling the virtualised list, and the CSV and PDF exports of the list.
# Prints the figures and writes them to bench/ui/results.md. Not part of `make test`.
#
# Environment: BUILD_DIR (default build-e2e; configured in Release when it is
# not there yet), BENCH_WORK (default /tmp/twinsweep-bench/ui; the tree is kept
# between runs), BENCH_RUNS (app launches, default 3; medians are reported),
# BENCH_PAIRS (duplicate pairs in each tree, comma-separated, default
# 25000,100000). Arguments go to
# bench.mjs (--frames N for shorter scrolls, --debug for the page timelines,
# --exports CSV to leave out the PDF, which takes minutes at 100,000 groups).
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo_dir=$(cd "$bench_dir/../.." && pwd)
build_dir=${BUILD_DIR:-build-e2e}
[[ $build_dir == /* ]] || build_dir=$repo_dir/$build_dir
work=${BENCH_WORK:-/tmp/twinsweep-bench/ui}

for tool in node Xvfb xdotool WebKitWebDriver dbus-run-session cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench/ui: $tool is missing; run scripts/setup.sh" >&2
    exit 1
  fi
done

if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  cmake -S "$repo_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build_dir" -j2 --target twinsweep twinsweep-cli shell_drag_source
export TWINSWEEP_BIN=$build_dir/src/host/twinsweep
export TWINSWEEP_CLI=$build_dir/src/cli/twinsweep-cli

source "$repo_dir/e2e/lib/desktop-session.sh"
run_in_scratch_desktop_session "$work" \
  node "$bench_dir/bench.mjs" --work "$work" --results "$bench_dir/results.md" \
  --runs "${BENCH_RUNS:-3}" --pairs "${BENCH_PAIRS:-25000,100000}" "$@"
