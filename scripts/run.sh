#!/usr/bin/env bash
# Builds Zivevide 2, installs it for this user (to ~/.local, or to the prefix in ZIVEVIDE_PREFIX) and
# starts the installed program. Its store is the file zivevide.ini beside the installed executable, so
# it lives outside the source and build folders. Without a display it runs on a virtual one (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
prefix="${ZIVEVIDE_PREFIX:-$HOME/.local}"
cmake --preset release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build --preset release -j "$(nproc)" --target zivevide zivevide-icon-pngs zivevide-docs
cmake --install build/release --component Unspecified >/dev/null
exe="$prefix/bin/zivevide"
echo "Zivevide 2 is installed at $exe; its notes are kept in $prefix/bin/zivevide.ini."
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe"
else
  echo "No display found: starting Zivevide 2 on a virtual X display (xvfb-run)."
  exec xvfb-run -a "$exe"
fi
