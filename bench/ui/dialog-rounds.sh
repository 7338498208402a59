#!/usr/bin/env bash
# Fifty rounds of the folder dialog in the real application under Xvfb, with
# how soon the window paints and takes a click after each (see
# dialog-rounds.mjs). Not part of `make test`.
#
# Environment: BUILD_DIR (default build). Arguments go to dialog-rounds.mjs.
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo_dir=$(cd "$bench_dir/../.." && pwd)
build_dir=${BUILD_DIR:-build}
[[ $build_dir == /* ]] || build_dir=$repo_dir/$build_dir
export TWINSWEEP_BIN=$build_dir/src/host/twinsweep
if [[ ! -x $TWINSWEEP_BIN ]]; then
  echo "bench/ui: $TWINSWEEP_BIN is not built" >&2
  exit 1
fi

source "$repo_dir/e2e/lib/desktop-session.sh"
run_in_scratch_desktop_session /tmp/twinsweep-dialog-rounds node "$bench_dir/dialog-rounds.mjs" "$@"
