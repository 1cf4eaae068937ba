#!/usr/bin/env bash
# Installs what the desktop benchmark compares against and runs on, when missing: the note keepers xpad,
# gnote and cherrytree, a D-Bus session, and the X virtual display.
set -euo pipefail
packages=(xpad gnote cherrytree dbus dbus-x11 xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
