#!/usr/bin/env bash
# Runs each fuzz target for a few seconds from its committed seed corpus.
# New inputs go to the build folder, never into the repository; a crash
# leaves its input there too and fails the run.
#   tests/fuzz/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
build_dir=$1
seconds=${2:-5}
seeds="$(cd "$(dirname "$0")" && pwd)/corpus"

for target in message_fuzz command_arguments_fuzz; do
  name=${target%_fuzz}
  work="$build_dir/fuzz-corpus/$name"
  mkdir -p "$work"
  echo "fuzz: $target for ${seconds}s"
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build_dir/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build_dir/fuzz-$name-" "$work" "$seeds/$name" 2>"$build_dir/fuzz-$name.log" \
    || { tail -n 60 "$build_dir/fuzz-$name.log"; exit 1; }
  grep -E '^stat::number_of_executed_units' "$build_dir/fuzz-$name.log" || true
done
