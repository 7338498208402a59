#!/usr/bin/env bash
# Checks every tracked C++ file against .clang-format; names the files that are off.
#   scripts/check-format.sh        check only (non-zero exit when a file is off)
#   scripts/check-format.sh --fix  rewrite the files in place
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [[ -z $clang_format ]]; then
  echo "check-format: clang-format not found (scripts/setup.sh installs it)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.cc')

if [[ ${1:-} == --fix ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -P "$(nproc)" -n 16 "$clang_format" -i
  exit 0
elif [[ $# -gt 0 ]]; then
  echo "usage: $0 [--fix]" >&2
  exit 2
fi

# One clang-format for all files: it names each file that is off in its
# findings ("FILE:LINE:COL: error: code should be clang-formatted").
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$clang_format" --dry-run --Werror "${files[@]}" >/dev/null 2>"$log" || status=$?
mapfile -t off < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' "$log" | sort -u)
if ((status != 0 && ${#off[@]} == 0)); then
  cat "$log" >&2
  echo "check-format: clang-format failed" >&2
  exit 2
fi
if ((${#off[@]})); then
  echo "check-format: ${#off[@]} of ${#files[@]} files are not formatted:" >&2
  printf '  %s\n' "${off[@]}" >&2
  echo "check-format: run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
