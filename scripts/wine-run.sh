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
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
mkdir -p "$WINEPREFIX"
# One server per prefix, started here and kept for a minute after its last
# program instead of wine's 3 seconds: a server that ends just as the next
# test connects fails that test ("wine client error:0: recvmsg: Connection
# reset by peer"). The first program of a new server starts the prefix's
# services, which inherit its output and would keep the caller (ctest) waiting
# on it until they end; so that first program is a quiet one started here,
# under the lock (which the server must not inherit: -o), before any test.
# `wineserver -p` answers 0 only when it started a new server.
flock -o "$WINEPREFIX.lock" bash -c '
  wine=$1 wineserver=$2
  if "$wineserver" -p60 2>/dev/null || [ ! -f "$WINEPREFIX/system.reg" ]; then
    if [ -f "$WINEPREFIX/system.reg" ]; then
      "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    else
      "$wine" wineboot -i </dev/null >/dev/null 2>&1
    fi
  fi' _ "$wine" "$wineserver"
exec "$wine" "$@"
