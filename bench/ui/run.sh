#!/usr/bin/env bash
# Measures the results list of the real application on a deep scan that finds
# about 25,000 duplicate groups: the longest main-thread task while batches
# stream in, the time from the scan's answer to the final list on screen, and
# scrolling the virtualised list. Prints the figures and writes them to
# bench/ui/results.md. Not part of `make test`.
#
# Environment: BUILD_DIR (default build-e2e; configured in Release when it is
# not there yet), BENCH_WORK (default /tmp/twinsweep-bench/ui; the tree is kept
# between runs), BENCH_RUNS (app launches, default 3; medians are reported),
# BENCH_PAIRS (duplicate pairs in the tree, default 25000). Arguments go to
# bench.mjs (--frames N for shorter scrolls, --debug for the page timelines).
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
cmake --build "$build_dir" -j2 --target twinsweep shell_drag_source
export TWINSWEEP_BIN=$build_dir/src/host/twinsweep

mkdir -p "$work"
session=$(mktemp -d "$work/session.XXXXXX")
xvfb_pid=
cleanup() {
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$session"
}
trap cleanup EXIT

if [[ -z ${DISPLAY:-} ]]; then
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$session/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 20 -u "$display_fd" display_number
  export DISPLAY=":$display_number"
fi

# As the e2e tests do: a fresh, empty home for the app.
export HOME="$session/home"
mkdir -p "$HOME/Desktop"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export XDG_RUNTIME_DIR="$session/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export NO_AT_BRIDGE=1

run=(node "$bench_dir/bench.mjs" --work "$work" --results "$bench_dir/results.md"
     --runs "${BENCH_RUNS:-3}" --pairs "${BENCH_PAIRS:-25000}" "$@")
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
  run=(dbus-run-session -- "${run[@]}")
fi
# Into a file, not a pipe: helpers of the desktop session keep the output open.
set +e
"${run[@]}" >"$session/out.log" 2>&1
status=$?
set -e
grep -vE '^(dbus-daemon|SpiRegistry)' "$session/out.log" || true
exit "$status"
