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
cleanup() {
  stop_desktop_session
  rm -rf "$work"
}
trap cleanup EXIT
start_desktop_session "$work"

if (($#)); then
  tests=("$@")
else
  tests=(e2e/tests/*.test.mjs)
fi

# A test that hangs fails after 3 minutes instead of holding up the run.
status=0
run_in_desktop_session "$work/tap.log" \
  node --test --test-reporter=tap --test-concurrency=1 --test-timeout=180000 "${tests[@]}" || status=$?

passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$work/tap.log" | tail -1)
failed=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$work/tap.log" | tail -1)
passed=${passed:-0}
failed=${failed:-0}
if ((status != 0 && failed == 0)); then
  failed=1  # the runner itself failed
fi
echo "$passed passed, $failed failed"
((failed == 0))
