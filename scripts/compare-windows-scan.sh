#!/usr/bin/env bash
# The Windows command line under wine finds the same duplicate groups as the
# Linux one in the same tree: scan --deep --json of a small tree by both, the
# Windows paths (Z:\...) read back as the Linux paths they name.
# usage: scripts/compare-windows-scan.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
linux_cli="$1/src/cli/twinsweep-cli"
windows_cli="$2/src/cli/twinsweep-cli.exe"
export WINEPREFIX="$(cd "$2" && pwd)/wine-prefix"
here="$(cd "$(dirname "$0")" && pwd)"

tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/photos/2021" "$tree/photos/copy" "$tree/docs" "$tree/Ünïcode"
printf 'same content\n' > "$tree/photos/2021/a.jpg"
printf 'same content\n' > "$tree/photos/copy/a.jpg"
printf 'same content\n' > "$tree/Ünïcode/b.jpg"
printf 'other content\n' > "$tree/docs/c.txt"
printf 'other content\n' > "$tree/docs/c copy.txt"
head -c 70000 /dev/zero > "$tree/docs/zeros.bin"
head -c 70000 /dev/zero > "$tree/photos/zeros.bin"
printf 'alone\n' > "$tree/docs/alone.txt"
: > "$tree/docs/empty1"
: > "$tree/docs/empty2"

"$linux_cli" scan --deep --json "$tree" > "$tree.linux.json"
"$here/wine-run.sh" "$windows_cli" scan --deep --json "Z:${tree//\//\\}" > "$tree.windows.json"
trap 'rm -rf "$tree" "$tree.linux.json" "$tree.windows.json"' EXIT

python3 - "$tree.linux.json" "$tree.windows.json" <<'PY'
import json, sys

def groups(path, to_linux):
    with open(path, encoding="utf-8") as f:
        result = json.load(f)
    return sorted(
        (g["group_name"], g["total_size"], tuple(sorted(to_linux(f["full_path"]) for f in g["files"])))
        for g in result["groups"])

linux = groups(sys.argv[1], lambda p: p)
windows = groups(sys.argv[2], lambda p: p[2:].replace("\\", "/") if p.startswith("Z:") else p)
if linux != windows or not linux:
    print("compare-windows-scan: the groups differ\n linux:  ", linux, "\n windows:", windows)
    sys.exit(1)
print(f"compare-windows-scan: {len(linux)} groups, the same on Linux and Windows")
PY
