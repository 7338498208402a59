# Sourced by the scripts that run the real application: a display (Xvfb unless
# DISPLAY is set), a fresh home folder and, on request, a private D-Bus session.
#
#   start_desktop_session DIR      # DIR: a scratch folder the caller removes
#   run_in_desktop_session LOG CMD...   # runs CMD with its output in LOG
#   stop_desktop_session           # from the caller's EXIT trap

desktop_xvfb_pid=

start_desktop_session() {
  local dir=$1
  if [[ -z ${DISPLAY:-} ]]; then
    # -displayfd picks a free display number and reports it once the server is ready.
    local display_fd display_number
    exec {display_fd}<> <(:)
    # -r: no key repeat, so a key held down as a person holds it (see
    # pressKey in e2e/lib/xdotool.mjs) types once however slow the machine.
    Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp -r >"$dir/xvfb.log" 2>&1 &
    desktop_xvfb_pid=$!
    read -r -t 20 -u "$display_fd" display_number
    export DISPLAY=":$display_number"
  fi
  # The app writes only below its home folder; give it a fresh one.
  export HOME="$dir/home"
  mkdir -p "$HOME/Desktop"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_RUNTIME_DIR="$dir/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  export NO_AT_BRIDGE=1
}

stop_desktop_session() {
  if [[ -n $desktop_xvfb_pid ]]; then kill "$desktop_xvfb_pid" 2>/dev/null || true; fi
}

# Returns CMD's status. Into a file, not a pipe: helpers that the desktop
# session starts (the accessibility bus, for one) keep the output open after
# CMD ends, and a pipe reader would wait for them forever.
run_in_desktop_session() {
  local log=$1
  shift
  local command=("$@")
  if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
    command=(dbus-run-session -- "${command[@]}")
  fi
  local status=0
  "${command[@]}" >"$log" 2>&1 || status=$?
  grep -vE '^(dbus-daemon|SpiRegistry)' "$log" || true
  return "$status"
}

# Runs CMD in a desktop session of its own, in a scratch folder made below
# PARENT and removed when the calling script ends; returns CMD's status.
#   run_in_scratch_desktop_session PARENT CMD...
run_in_scratch_desktop_session() {
  local parent=$1
  shift
  mkdir -p "$parent"
  desktop_scratch=$(mktemp -d "$parent/session.XXXXXX")
  trap 'stop_desktop_session; rm -rf "$desktop_scratch"' EXIT
  start_desktop_session "$desktop_scratch"
  run_in_desktop_session "$desktop_scratch/out.log" "$@"
}
