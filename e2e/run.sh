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

work=$(mktemp -d /tmp/twinsweep-e2e.XXXXXX)
xvfb_pid=
cleanup() {
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [[ -z ${DISPLAY:-} ]]; then
  # -displayfd picks a free display number and reports it once the server is ready.
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 20 -u "$display_fd" display_number
  export DISPLAY=":$display_number"
fi

# The app writes only below its home folder; give the tests a fresh one.
export HOME="$work/home"
mkdir -p "$HOME/Desktop"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export NO_AT_BRIDGE=1

if (($#)); then
  tests=("$@")
else
  tests=(e2e/tests/*.test.mjs)
fi

# A test that hangs fails after 3 minutes instead of holding up the run.
run_tests=(node --test --test-reporter=tap --test-concurrency=1 --test-timeout=180000 "${tests[@]}")
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
  run_tests=(dbus-run-session -- "${run_tests[@]}")
fi

# Into a file, not a pipe: helpers that the desktop session starts (the
# accessibility bus, for one) keep the output open after the tests end, and
# a pipe reader would wait for them forever.
set +e
"${run_tests[@]}" >"$work/tap.log" 2>&1
status=$?
set -e
grep -vE '^(dbus-daemon|SpiRegistry)' "$work/tap.log" || true

passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$work/tap.log" | tail -1)
failed=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$work/tap.log" | tail -1)
passed=${passed:-0}
failed=${failed:-0}
if ((status != 0 && failed == 0)); then
  failed=1  # the runner itself failed
fi
echo "$passed passed, $failed failed"
((failed == 0))
