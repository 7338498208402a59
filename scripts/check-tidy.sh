#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over every tracked C++ source of src/
# and shell/, using the compile database of a configured build folder.
#   scripts/check-tidy.sh [BUILD_DIR] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build}
jobs=${2:-$(nproc)}
clang_tidy=${CLANG_TIDY:-$(command -v clang-tidy-14 || command -v clang-tidy || true)}
if [[ -z $clang_tidy ]]; then
  echo "check-tidy: clang-tidy not found (scripts/setup.sh installs it)" >&2
  exit 2
fi
if [[ ! -f $build_dir/compile_commands.json ]]; then
  echo "check-tidy: $build_dir/compile_commands.json missing; configure the build first" >&2
  exit 2
fi

# Tracked sources only: the generated asset tables in the build folder are left out,
# and so are the Windows sources, which the Linux build's compile database does not hold.
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'shell/*.cpp' ':!src/os/windows/*')

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -r -P "$jobs" -n 1 "$clang_tidy" -p "$build_dir" --quiet >"$log" 2>&1 || status=$?
if ((status != 0)); then
  grep -v -e '^[0-9]* warnings\? generated' -e '^Suppressed [0-9]* warnings' \
    -e '^Use -header-filter=' "$log" >&2 || true
  echo "check-tidy: findings in the files above" >&2
  exit 1
fi
echo "check-tidy: ${#files[@]} files clean"
