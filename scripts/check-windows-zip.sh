#!/usr/bin/env bash
# The Windows command line's zip as people unpack it: twinsweep-cli.exe and
# README.txt, the executable carrying the product icon (nine images) and the
# version record, and running under wine as it is.
# usage: scripts/check-windows-zip.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
version=$("$1/src/cli/twinsweep-cli" --version | grep -o '[0-9][0-9.]*' | head -1)
zip="$(cd "$2" && pwd)/twinsweep-cli-$version-win64.zip"
export WINEPREFIX="$(cd "$2" && pwd)/wine-prefix"

fail() {
  echo "check-windows-zip: $*" >&2
  exit 1
}
[[ -f $zip ]] || fail "$zip is missing"
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$zip")
[[ $(cd "$unpacked" && ls | sort | tr '\n' ' ') == 'README.txt twinsweep-cli.exe ' ]] ||
  fail "the zip holds $(ls "$unpacked" | tr '\n' ' ')"
grep -q "twinsweep-cli scan" "$unpacked/README.txt" || fail "README.txt does not show the scan command"

resources=$(x86_64-w64-mingw32-windres -i "$unpacked/twinsweep-cli.exe" -O rc)
icons=$(grep -c 'RT_ICON \*/' <<<"$resources" || true)
((icons == 9)) || fail "the executable carries $icons icon images, not 9"
grep -q 'RT_GROUP_ICON' <<<"$resources" || fail "the executable has no icon group"
for value in '"ProductName", "Corvane Twinsweep"' '"FileDescription", "Corvane Twinsweep"' \
  "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$version\""; do
  grep -qF "VALUE $value" <<<"$resources" || fail "the version record lacks $value"
done

answer=$("$here/wine-run.sh" "$unpacked/twinsweep-cli.exe" --version | tr -d '\r')
[[ $answer == *"$version"* ]] || fail "the unpacked executable answers --version with: $answer"
echo "check-windows-zip: $(basename "$zip") holds the executable (icon, version $version) and README.txt"
