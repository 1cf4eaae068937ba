#!/usr/bin/env bash
# Builds the fuzz targets with libFuzzer (the fuzz preset: Clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs each for SECONDS seconds, one after another, in one process on one core. Each
# target grows its corpus in build/fuzz/corpus/<target>, starting from its fixed corpus in the source
# tree, and writes any input that breaks it to build/fuzz/findings/<target>/; its full output goes to
# build/fuzz/logs/<target>.log. Prints runs, coverage and findings per target, and fails when any
# target found something.
# Usage: scripts/fuzz.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS}
# Clang and its runtime libraries (libFuzzer, the sanitizers) are needed here only.
bash scripts/deps.sh clang libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# A final statistic of the current log, and a field of its last status line
# ("#123456 DONE cov: 310 ft: 1024 corp: 180/9000b ...").
stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -n 1; }
field() { sed -n "s/.* $1: \([^ ]*\).*/\1/p" <<<"$last"; }

out=build/fuzz
status=0
printf '%-24s %10s %8s %6s %7s %8s %8s %9s\n' target runs exec/s cov ft corpus rss_mb findings
while IFS=$'\t' read -r name program seeds; do
  [ -n "$name" ] || continue
  corpus=$out/corpus/$name findings=$out/findings/$name log=$out/logs/$name.log
  mkdir -p "$corpus" "$findings" "$out/logs"
  start=$out/logs/$name.start
  touch "$start"
  # The first folder receives what libFuzzer finds; the fixed corpus is read only.
  "$program" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$seeds" </dev/null >"$log" 2>&1 || status=1
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  found=$(find "$findings" -type f -newer "$start" | wc -l)
  [ "$found" -eq 0 ] || status=1
  printf '%-24s %10s %8s %6s %7s %8s %8s %9s\n' "$name" "$(stat number_of_executed_units)" \
    "$(stat average_exec_per_sec)" "$(field cov)" "$(field ft)" "$(field corp)" "$(stat peak_rss_mb)" "$found"
  find "$findings" -type f -newer "$start" -printf '  finding: %p\n'
done <"$out/fuzz-targets.txt"
exit "$status"
