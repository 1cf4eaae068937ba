#!/usr/bin/env bash
# Builds the program and starts it. Without a display it runs on a virtual one (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target zivevide
exe=build/release/app/zivevide
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe"
else
  echo "No display found: starting Zivevide 2 on a virtual X display (xvfb-run)."
  exec xvfb-run -a "$exe"
fi
