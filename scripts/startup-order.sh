#!/usr/bin/env bash
# Writes app/startup-order.txt: the functions of the program that a start runs, in the order the
# profiler first lists them. The linker lays these out together at the front of the program's code, so
# that a start reads (and keeps resident) a few contiguous pages of the executable instead of pages all
# over it. Run it again after large changes to what a start does; a stale list still links, it only
# groups less well.
# It starts the optimised program under callgrind on a virtual display with an empty store and a
# fresh home folder, waits for the window to settle, and reads which functions ran.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh valgrind
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target zivevide zivevide-print

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home"
cp build/release/app/zivevide "$work/bin/"
cp -r build/release/lib "$work/lib"
profile=$work/callgrind.out
(
  export HOME=$work/home XDG_CONFIG_HOME= XDG_RUNTIME_DIR= XDG_CACHE_HOME=
  xvfb-run -a dbus-run-session -- bash -c "
    valgrind --tool=callgrind --demangle=no --callgrind-out-file='$profile' '$work/bin/zivevide' &
    sleep 25
    callgrind_control -d >/dev/null
    sleep 3
    kill -9 \$! 2>/dev/null || true" >/dev/null 2>&1 || true
)
dump=$(ls "$profile".* 2>/dev/null | head -n 1)
[ -n "$dump" ] || { echo "No profile was written" >&2; exit 1; }

# Function names the executable defines, and the ones the profile saw running in it.
nm --defined-only build/release/app/zivevide | awk '$2 ~ /^[tTwW]$/ { print $3 }' | sort -u >"$work/defined"
{
  echo "# Functions a start of the program runs, laid out first by the linker (scripts/startup-order.sh)."
  awk -v exe="$work/bin/zivevide" '
    function id(s) { sub(/^[a-z]+=\(/, "", s); sub(/\).*/, "", s); return s }
    function label(s) { return sub(/^[a-z]+=\([0-9]+\) /, "", s) ? s : "" }
    /^c?ob=/ { i = id($0); n = label($0); if (n != "") object[i] = n
               if ($0 ~ /^ob=/) inexe = (object[i] == exe); next }
    # A function the profiler saw at several recursion levels is listed once per level, as name'"'"'2...
    /^c?fn=/ { i = id($0); n = label($0); sub(/'"'"'[0-9]+$/, "", n); if (n != "") function_[i] = n
               if ($0 ~ /^fn=/ && inexe && !(function_[i] in seen)) { seen[function_[i]] = 1; print function_[i] } }
  ' "$dump" | grep -Fxf "$work/defined" || true
} >app/startup-order.txt
echo "app/startup-order.txt: $(grep -vc '^#' app/startup-order.txt) functions"
