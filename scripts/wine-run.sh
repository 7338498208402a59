#!/usr/bin/env bash
# Runs a Windows program under wine64 in a private prefix (WINEPREFIX, the
# build folder's wine-prefix), made on first use. No window ever opens: no
# display, no desktop integration, and wine's own messages are off.
set -euo pipefail
: "${WINEPREFIX:?set WINEPREFIX to the wine prefix of the build folder}"
export WINEDEBUG=${WINEDEBUG:--all} DISPLAY= WAYLAND_DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# The recycle bin of wine is the XDG trash: keep it inside the prefix.
export XDG_DATA_HOME="$WINEPREFIX/xdg-data"
mkdir -p "$XDG_DATA_HOME/Trash/files" "$XDG_DATA_HOME/Trash/info"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # One set-up, also when tests start side by side.
  flock "$WINEPREFIX.lock" bash -c '[ -f "$WINEPREFIX/system.reg" ] || "$1" wineboot -i >/dev/null 2>&1' _ "$wine"
fi
exec "$wine" "$@"
