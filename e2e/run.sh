#!/usr/bin/env bash
# Runs every end-to-end test (e2e/tests/*.test.mjs) against the real
# application binary under WebKitWebDriver, on Xvfb and a private D-Bus
# session bus when none is there. Ends with "N passed, N failed".
#
#   BUILD_DIR=build e2e/run.sh [test files...]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
export TWINSWEEP_BIN=${TWINSWEEP_BIN:-$PWD/$build_dir/src/host/twinsweep}
# A file drag source for the drop tests, built with the C++ tests.
export TWINSWEEP_DRAG_SOURCE=${TWINSWEEP_DRAG_SOURCE:-$PWD/$build_dir/tests/shell/shell_drag_source}
if [[ ! -x $TWINSWEEP_BIN ]]; then
  echo "e2e: $TWINSWEEP_BIN is not built" >&2
  echo "0 passed, 1 failed"
  exit 1
fi

source e2e/lib/desktop-session.sh
work=$(mktemp -d /tmp/twinsweep-e2e.XXXXXX)
shard_pids=()
cleanup() {
  for pid in "${shard_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if (($#)); then
  tests=("$@")
else
  tests=(e2e/tests/*.test.mjs)
fi

# The files run in shards side by side, each in a desktop session of its own
# (display, home folder, session bus), as most of a test is waiting on the
# application. E2E_SHARDS sets how many; by default one for every four
# processors, at most four.
shards=${E2E_SHARDS:-$(($(nproc) / 4))}
((shards < 1)) && shards=1
((shards > 4)) && shards=4
((shards > ${#tests[@]})) && shards=${#tests[@]}

# The largest files first, each to the shard with the least so far, which
# keeps the shards about equally long.
declare -a shard_files shard_load
for ((i = 0; i < shards; i++)); do
  shard_files[i]=''
  shard_load[i]=0
done
while read -r size file; do
  lightest=0
  for ((i = 1; i < shards; i++)); do
    ((shard_load[i] < shard_load[lightest])) && lightest=$i
  done
  shard_files[lightest]+="$file"$'\n'
  shard_load[lightest]=$((shard_load[lightest] + size))
done < <(for file in "${tests[@]}"; do printf '%s %s\n' "$(wc -c <"$file")" "$file"; done | sort -rn)

# A test that hangs fails after 3 minutes instead of holding up the run.
run_shard() {
  local dir=$1
  shift
  mkdir -p "$dir"
  # Shards side by side never share a display or a bus: keys typed in one
  # would reach another's window.
  if ((shards > 1)); then unset DISPLAY DBUS_SESSION_BUS_ADDRESS; fi
  start_desktop_session "$dir"
  local status=0
  run_in_desktop_session "$dir/tap.log" \
    node --test --test-reporter=tap --test-concurrency=1 --test-timeout=180000 "$@" >"$dir/output.log" || status=$?
  stop_desktop_session
  return "$status"
}

for ((i = 0; i < shards; i++)); do
  mapfile -t files <<<"${shard_files[i]%$'\n'}"
  (run_shard "$work/shard-$i" "${files[@]}") &
  shard_pids+=($!)
done
status=0
for pid in "${shard_pids[@]}"; do
  wait "$pid" || status=$?
done
shard_pids=()

passed=0
failed=0
for ((i = 0; i < shards; i++)); do
  dir=$work/shard-$i
  cat "$dir/output.log" 2>/dev/null || true
  shard_passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$dir/tap.log" 2>/dev/null | tail -1)
  shard_failed=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$dir/tap.log" 2>/dev/null | tail -1)
  passed=$((passed + ${shard_passed:-0}))
  failed=$((failed + ${shard_failed:-0}))
done
if ((status != 0 && failed == 0)); then
  failed=1  # a runner itself failed
fi
echo "$passed passed, $failed failed"
((failed == 0))
