#!/usr/bin/env bash
# Times `twinsweep-cli scan` against the floor program (bench/floor.c), jdupes, rdfind,
# fdupes, rmlint, dupeGuru's engine and find on generated trees, on all processors and on two,
# and prints the ratios against their targets (also written to bench/results.md).
#
# Environment: BUILD_DIR (where twinsweep-cli was built, default build), TWINSWEEP_CLI (the
# executable itself), BENCH_WORK (trees and tools, default /tmp/twinsweep-bench; kept between
# runs), BENCH_ROUNDS (timed runs per command, default 3), BENCH_SEED (default 1),
# BENCH_SKIP_MEMORY=1 (leave out the one-million-file tree: its timed runs and its memory runs),
# BENCH_SKIP_ROOT=1 (leave out the deep scans of / : the one that times the first groups and the
# estimate, and those with and without the protection check),
# BENCH_COLD=1 (add one run of each command after dropping the caches; needs root).
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo_dir=$(dirname "$bench_dir")
build_dir=${BUILD_DIR:-build}
[[ $build_dir == /* ]] || build_dir=$repo_dir/$build_dir
cli=${TWINSWEEP_CLI:-$build_dir/src/cli/twinsweep-cli}
work=${BENCH_WORK:-/tmp/twinsweep-bench}

for tool in jdupes rdfind fdupes rmlint openssl find python3 g++ gcc taskset /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench: $tool is missing; run scripts/setup.sh" >&2
    exit 1
  fi
done

# The generator is rebuilt only when its source changed.
mkdir -p "$work/bin"
generator=$work/bin/gen_tree
source_sum=$(sha256sum "$bench_dir/gen_tree.cpp" | cut -d' ' -f1)
if [[ ! -x $generator || ! -f $generator.sum || $(cat "$generator.sum") != "$source_sum" ]]; then
  g++ -std=c++20 -O2 -Wall -Wextra -o "$generator" "$bench_dir/gen_tree.cpp"
  echo "$source_sum" >"$generator.sum"
fi

# The floor program likewise.
floor=$work/bin/floor
floor_sum=$(sha256sum "$bench_dir/floor.c" | cut -d' ' -f1)
if [[ ! -x $floor || ! -f $floor.sum || $(cat "$floor.sum") != "$floor_sum" ]]; then
  gcc -std=c11 -O2 -Wall -Wextra -o "$floor" "$bench_dir/floor.c" -lcrypto -lpthread
  echo "$floor_sum" >"$floor.sum"
fi

extra=()
[[ ${BENCH_SKIP_MEMORY:-0} == 1 ]] && extra+=(--skip-memory)
[[ ${BENCH_COLD:-0} == 1 ]] && extra+=(--cold)
protection_bench=$build_dir/bench/twinsweep-bench-protection
if [[ ${BENCH_SKIP_ROOT:-0} == 1 ]]; then
  extra+=(--skip-root)
else
  if [[ ! -x $protection_bench ]]; then
    echo "bench: $protection_bench is not built" >&2
    exit 1
  fi
  extra+=(--protection-bench "$protection_bench")
fi
exec python3 "$bench_dir/bench.py" \
  --cli "$cli" --generator "$generator" --floor "$floor" \
  --work "$work" --results "$bench_dir/results.md" \
  --rounds "${BENCH_ROUNDS:-3}" --seed "${BENCH_SEED:-1}" "${extra[@]+"${extra[@]}"}"
