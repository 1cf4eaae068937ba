#!/usr/bin/env bash
# Builds the optimised program and runs every benchmark, printing one "name value" figure per line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
for b in build/release/bench/*/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "# $(basename "$b")"
  "$b"
done
