#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the package checks and the benchmarks need, when any
# is missing.
# Packages given as arguments are installed as well (scripts/fuzz.sh adds what only it needs).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libgl-dev libicu-dev libcurl4-openssl-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
  libx11-dev libxcb1-dev libxcb-xfixes0-dev
  xvfb xauth xclip xdotool xdg-utils x11-utils poppler-utils fonts-dejavu-core fonts-liberation2 desktop-file-utils openbox
  syncthing weston qt6-wayland
  dpkg-dev file binutils lintian appstream man-db
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
