#!/usr/bin/env bash
# The Debian package installed into a fresh Debian 12 (a debootstrap system
# in a chroot): apt-get installs it with what it depends on, the command line
# scans a small tree, the application shows its main window under Xvfb, and
# removing the package leaves no file of it behind. Also lintian over the
# package and the desktop-file and AppStream validators over the installed
# files. Ends with "N passed, N failed".
#
#   tests/package/install-test.sh DEB [WORK_DIR]
#
# Needs root (debootstrap, chroot, mounts); it never touches the host's own
# package state. The images live in TWINSWEEP_IMAGE_CACHE, by default
# /var/cache/twinsweep where that can be written (kept across fresh clones on
# one machine), else WORK_DIR/cache:
#   base-<key>/   debootstrap --variant=minbase of the suite the host's apt
#                 sources name, with those sources; remade after a week
#   deps-<key>/   an overlay layer over the base holding exactly what the
#                 package's Depends line pulls in (apt-get satisfy, with
#                 Recommends as apt-get install would); keyed by that line
# Each run mounts a fresh writable overlay over the two and throws it away,
# so `apt-get install ./twinsweep_….deb` meets the system it would meet on a
# new machine, only without downloading the same libraries again.
set -euo pipefail

deb=$(realpath "${1:?usage: install-test.sh DEB [WORK_DIR]}")
work=$(realpath -m "${2:-$(dirname "$deb")/install-test}")
[[ -f $deb ]] || { echo "install test: $deb does not exist" >&2; echo "0 passed, 1 failed"; exit 1; }
[[ $(id -u) -eq 0 ]] || { echo "install test: needs root (debootstrap, chroot, mounts)" >&2; echo "0 passed, 1 failed"; exit 1; }

started=$SECONDS
image_seconds=0
passed=0
failed=0
check() {  # check NAME COMMAND...: one line per check, its output kept in the log
  local name=$1 log
  shift
  log=$work/log/$(tr -c 'a-zA-Z0-9\n' '-' <<<"$name").log
  if "$@" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "ok - $name"
  else
    failed=$((failed + 1))
    echo "not ok - $name"
    sed 's/^/    /' "$log" | tail -40
  fi
}
finish() {
  echo "install test: $((SECONDS - started)) s in all (images $image_seconds s)"
  echo "$passed passed, $failed failed"
  ((failed == 0))
}

if [[ -n ${TWINSWEEP_IMAGE_CACHE:-} ]]; then
  cache=$TWINSWEEP_IMAGE_CACHE
elif mkdir -p /var/cache/twinsweep 2>/dev/null && [[ -w /var/cache/twinsweep ]]; then
  cache=/var/cache/twinsweep
else
  cache=$work/cache
fi
mkdir -p "$cache" "$work"
exec 7>"$work/lock"
flock 7  # one run per work folder: what a killed run left there can go
run_left=("$work"/run.*)
run=$(mktemp -d "$work/run.XXXXXX")
mkdir -p "$work/log"
root=$run/root
xvfb_pid=
app_pid=

unmount_below() {  # every mount below the folder, innermost first
  local mounted
  mounted=$(awk -v r="$1/" 'index($2, r) == 1 { print $2 }' /proc/self/mounts | sort -r)
  for point in $mounted; do
    umount -l "$point" 2>/dev/null || true
  done
}
# A tree that held a system: never into the host's /proc, /sys or /dev,
# even when an interrupted run left them bound there.
remove_tree() {
  unmount_below "$1"
  rm -rf --one-file-system "$1"
}

# Whatever happens: the application and Xvfb stopped, every mount of this
# run undone, the run's folder removed.
cleanup() {
  if [[ -n $app_pid ]]; then kill -KILL -- "-$app_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  remove_tree "$run"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
for tree in "${run_left[@]}"; do
  if [[ -d $tree ]]; then remove_tree "$tree"; fi
done

mount_system_folders() {  # /proc, /sys and /dev of the host inside $1, not propagated back
  for dir in proc sys dev; do
    mkdir -p "$1/$dir"
    mount --rbind "/$dir" "$1/$dir"
    mount --make-rslave "$1/$dir"
  done
}
in_chroot() {  # in_chroot ROOT COMMAND...: a clean environment, no terminal
  local target=$1
  shift
  chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@" </dev/null
}

# ---- images -----------------------------------------------------------------

image_started=$SECONDS
# The host's Debian sources (deb lines of its main component), as apt here
# is configured: the chroot downloads from the same archive and suites.
sources=$(apt-get indextargets --format '$(REPO_URI) $(CODENAME) $(COMPONENT)' 'Created-By: Packages' |
  awk '$3 == "main"' | sort -u)
suite=$(awk '$2 !~ /-/ { print $2; exit }' <<<"$sources")
mirror=$(awk -v s="$suite" '$2 == s { print $1; exit }' <<<"$sources")
[[ -n $suite && -n $mirror ]] || { echo "install test: no Debian main archive in the host's apt sources" >&2; exit 1; }
valid_until=$(apt-config dump Acquire::Check-Valid-Until | sed -n 's/^Acquire::Check-Valid-Until "\(.*\)";$/\1/p')
base_key=$(sha256sum <<<"$sources $valid_until" | cut -c1-12)
base=$cache/base-$base_key
depends=$(dpkg-deb -f "$deb" Depends)
deps=$cache/deps-$(sha256sum <<<"$base_key $depends" | cut -c1-12)

exec 8>"$cache/lock"
flock 8  # one image maker at a time; runs that only read them go on together below

if [[ -f $base/.complete && -n $(find "$base/.complete" -mtime -7) ]]; then
  echo "install test: base image $base (cached)"
else
  echo "install test: making the base image (debootstrap $suite from $mirror)"
  for tree in "$base" "$base.new" "$cache"/deps-*; do
    remove_tree "$tree"
  done
  debootstrap --variant=minbase --components=main "$suite" "$base.new" "$mirror" >"$work/log/debootstrap.log" 2>&1 ||
    { tail -20 "$work/log/debootstrap.log"; exit 1; }
  rm -f "$base.new/etc/apt/sources.list"
  while read -r uri codename component; do
    echo "deb $uri $codename $component"
  done <<<"$sources" >"$base.new/etc/apt/sources.list"
  if [[ -n $valid_until ]]; then
    echo "Acquire::Check-Valid-Until \"$valid_until\";" >"$base.new/etc/apt/apt.conf.d/90host"
  fi
  mount_system_folders "$base.new"
  in_chroot "$base.new" apt-get update -qq >"$work/log/base-update.log" 2>&1 ||
    { unmount_below "$base.new"; tail -20 "$work/log/base-update.log"; exit 1; }
  in_chroot "$base.new" apt-get clean
  unmount_below "$base.new"
  touch "$base.new/.complete"
  mv "$base.new" "$base"
fi

if [[ -f $deps/.complete ]]; then
  echo "install test: dependency layer $deps (cached)"
else
  echo "install test: making the dependency layer (apt-get satisfy of the package's Depends)"
  for tree in "$deps" "$deps.new" "$cache/deps-work"; do
    remove_tree "$tree"
  done
  mkdir -p "$deps.new" "$cache/deps-work" "$run/deps-root"
  mount -t overlay overlay -o "lowerdir=$base,upperdir=$deps.new,workdir=$cache/deps-work" "$run/deps-root"
  mount_system_folders "$run/deps-root"
  in_chroot "$run/deps-root" apt-get satisfy -y -q "$depends" >"$work/log/deps.log" 2>&1 ||
    { unmount_below "$run/deps-root"; umount "$run/deps-root"; tail -20 "$work/log/deps.log"; exit 1; }
  in_chroot "$run/deps-root" apt-get clean
  unmount_below "$run/deps-root"
  umount "$run/deps-root"
  remove_tree "$cache/deps-work"
  # Older layers belong to other Depends lines.
  for tree in "$cache"/deps-*; do
    [[ $tree == "$deps.new" ]] || remove_tree "$tree"
  done
  touch "$deps.new/.complete"
  mv "$deps.new" "$deps"
fi
flock -s 8  # the images stay as they are while this run reads them
image_seconds=$((SECONDS - image_started))

# ---- a fresh system for this run ---------------------------------------------

mkdir -p "$root" "$run/upper" "$run/overlay-work"
mount -t overlay overlay -o "lowerdir=$deps:$base,upperdir=$run/upper,workdir=$run/overlay-work" "$root"
mount_system_folders "$root"
rm -f "$root/.complete"

# What the system holds before the package, without the folders that change
# by themselves (package manager bookkeeping, logs, temporary files).
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp -o -path ./run \
    -o -path ./root -o -path ./var/log -o -path ./var/cache/apt -o -path ./var/cache/debconf \
    -o -path ./var/cache/ldconfig -o -path ./var/lib/apt -o -path ./var/lib/dpkg \) -prune -o -print) | sort
}
snapshot >"$run/before.txt"

cp "$deb" "$root/tmp/"
chmod 0644 "$root/tmp/$(basename "$deb")"
# chroot starts in /, where the relative path points.
check "apt-get install ./$(basename "$deb")" in_chroot "$root" apt-get install -y "./tmp/$(basename "$deb")"
if ! in_chroot "$root" dpkg-query -W twinsweep >/dev/null 2>&1; then
  finish
  exit 1
fi
in_chroot "$root" dpkg -L twinsweep | sort >"$run/package-files.txt"

check "lintian reports no error" lintian --fail-on error --no-tag-display-limit "$deb"
check "desktop-file-validate on the installed .desktop file" \
  desktop-file-validate "$root/usr/share/applications/com.corvane.twinsweep.desktop"
check "appstreamcli validate on the installed metainfo" \
  appstreamcli validate --no-net "$root/usr/share/metainfo/com.corvane.twinsweep.metainfo.xml"

# A small tree: two pairs of equal contents, one of them under other names,
# and files that only share a size or a name with another.
cli_scan() {
  local tree=$root/tmp/tree
  mkdir -p "$tree/photos" "$tree/backup/old" "$tree/docs"
  printf 'picture bytes\n' >"$tree/photos/beach.jpg"
  printf 'picture bytes\n' >"$tree/backup/old/beach (copy).jpg"
  printf 'a letter\n' >"$tree/docs/letter.txt"
  printf 'a letter\n' >"$tree/backup/letter.txt"
  printf 'a lettex\n' >"$tree/docs/same-size.txt"
  printf 'unlike\n' >"$tree/backup/old/letter.jpg"
  in_chroot "$root" twinsweep-cli scan --deep --json /tmp/tree >"$run/scan.json"
  python3 - "$run/scan.json" <<'EOF'
import json, sys
groups = json.load(open(sys.argv[1]))["groups"]
found = sorted(sorted(f["full_path"] for f in g["files"]) for g in groups)
expected = [
    ["/tmp/tree/backup/letter.txt", "/tmp/tree/docs/letter.txt"],
    ["/tmp/tree/backup/old/beach (copy).jpg", "/tmp/tree/photos/beach.jpg"],
]
print("groups:", found)
sys.exit(0 if found == expected else 1)
EOF
}
check "twinsweep-cli scan --deep finds the two groups of the tree" cli_scan

# The application on an Xvfb of the host: the chroot shares the host's
# network namespace, so the display's abstract socket reaches it.
app_window() {
  local display_file=$run/display
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" >"$run/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $display_file ]] && break
    sleep 0.1
  done
  local display=:$(head -1 "$display_file")
  mkdir -p "$root/tmp/home" "$root/tmp/runtime"
  chmod 0700 "$root/tmp/runtime"
  local bus=()
  in_chroot "$root" sh -c 'command -v dbus-run-session' >/dev/null && bus=(dbus-run-session --)
  setsid chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/tmp/home LANG=C.UTF-8 DISPLAY="$display" \
    XDG_RUNTIME_DIR=/tmp/runtime "${bus[@]}" twinsweep </dev/null >"$run/app.log" 2>&1 &
  app_pid=$!
  local shown=
  for _ in $(seq 60); do
    if DISPLAY=$display xdotool search --onlyvisible --name '^Corvane Twinsweep$' >/dev/null 2>&1; then
      shown=yes
      break
    fi
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.5
  done
  # The page draws in WebKit's web process, started in the application's
  # session: a window without one shows nothing.
  local web_process=
  [[ -n $shown ]] && pgrep -s "$app_pid" WebKitWebProces >/dev/null && web_process=yes
  kill -TERM -- "-$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  echo "application output:"
  cat "$run/app.log"
  [[ -n $shown ]] || { echo "no visible window titled 'Corvane Twinsweep' within 30 s"; return 1; }
  [[ -n $web_process ]] || { echo "the window has no web process"; return 1; }
  # A GLib critical or warning of the application or its web processes is a
  # failure here as in the end-to-end tests; the session's own services
  # (portals and the like, started on demand) write to the same log.
  ! grep -E '\((twinsweep|WebKit[A-Za-z]*Process):[0-9]+\).*(CRITICAL|WARNING) \*\*' "$run/app.log"
}
check "twinsweep shows its main window under Xvfb" app_window

# Caches that dpkg triggers of other packages update when any package adds
# icons, desktop files or manual pages: they belong to those packages.
trigger_caches='^\./usr/share/icons/hicolor/icon-theme\.cache$|^\./usr/share/applications/mimeinfo\.cache$'
removal() {
  in_chroot "$root" apt-get remove -y twinsweep || return 1
  snapshot >"$run/after.txt"
  local left
  left=$(comm -13 "$run/before.txt" "$run/after.txt" | grep -Ev "$trigger_caches" || true)
  if [[ -n $left ]]; then
    echo "left behind:"
    echo "$left"
    return 1
  fi
  local kept=()
  while read -r path; do
    [[ $path != /. ]] || continue
    [[ -e $root$path || -L $root$path ]] || continue
    # A folder other packages own too stays; nothing else may.
    if [[ -d $root$path && ! -L $root$path ]] && in_chroot "$root" dpkg-query -S "$path" >/dev/null 2>&1; then
      continue
    fi
    kept+=("$path")
  done <"$run/package-files.txt"
  if ((${#kept[@]})); then
    printf 'still there: %s\n' "${kept[@]}"
    return 1
  fi
}
check "apt-get remove twinsweep leaves no file of it behind" removal

finish
