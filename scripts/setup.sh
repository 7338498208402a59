#!/usr/bin/env bash
# Installs what the build, the tests and the benchmarks need on Debian 12.
# Debian packages are installed only when absent; npm packages only when the
# lock file changed since the last install.
set -euo pipefail
cd "$(dirname "$0")/.."

apt_packages=(
  build-essential cmake pkg-config git
  clang libclang-rt-14-dev clang-format clang-tidy
  libssl-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbrotli-dev brotli
  libglib2.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev
  adwaita-icon-theme hicolor-icon-theme shared-mime-info
  nodejs npm
  xvfb xauth xdotool x11-utils xcompmgr webkit2gtk-driver poppler-utils dbus-x11 at-spi2-core librsvg2-common
  jdupes rdfind fdupes rmlint dupeguru time python3 python3-gi
  libfuse3-dev fuse3 xfsprogs
  debootstrap lintian desktop-file-utils appstream
  g++-mingw-w64-x86-64-posix wine64 googletest
)

# One dpkg-query for the whole list: a package it does not know is missing too.
declare -A installed=()
while read -r pkg status; do
  [[ $status == 'install ok installed' ]] && installed[$pkg]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${apt_packages[@]}" 2>/dev/null || true)
missing=()
for pkg in "${apt_packages[@]}"; do
  [[ -n ${installed[$pkg]:-} ]] || missing+=("$pkg")
done

# Node and npm may come from outside Debian on a developer machine; keep those.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for pkg in "${missing[@]}"; do
    [[ $pkg == nodejs || $pkg == npm ]] || filtered+=("$pkg")
  done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ -f ui/package-lock.json ]]; then
  stamp=ui/node_modules/.setup-stamp
  if [[ ! -f $stamp ]] || ! cmp -s ui/package-lock.json "$stamp"; then
    (cd ui && npm ci --no-audit --no-fund)
    cp ui/package-lock.json "$stamp"
  fi
fi
