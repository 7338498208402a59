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
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'shell/*.cpp' ':!src/*/windows/*')

log=$(mktemp)
database=$(mktemp -d)
trap 'rm -rf "$log" "$database"' EXIT
# The build's precompiled headers are GCC's, which clang cannot read: the
# sources are checked with their own includes, so a missing one shows here.
sed -e 's| -Winvalid-pch||' -e 's| -include [^ ]*/cmake_pch\.hxx||' \
  "$build_dir/compile_commands.json" >"$database/compile_commands.json"
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -r -P "$jobs" -n 1 "$clang_tidy" -p "$database" --quiet >"$log" 2>&1 || status=$?
if ((status != 0)); then
  grep -v -e '^[0-9]* warnings\? generated' -e '^Suppressed [0-9]* warnings' \
    -e '^Use -header-filter=' "$log" >&2 || true
  echo "check-tidy: findings in the files above" >&2
  exit 1
fi
echo "check-tidy: ${#files[@]} files clean"
