#!/usr/bin/env bash
# Builds everything and runs every test: the debug build (all units, the window, the executable), then the
# units without Qt again under AddressSanitizer and UndefinedBehaviorSanitizer, and under ThreadSanitizer,
# then the Debian package, built from the optimised build and checked (tests/packaging/check_package.sh).
# Prints the time each stage took, and all of them at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
times=()
# stage NAME COMMAND...: runs the command and notes how long it took.
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  times+=("$(printf '%-22s %5d s' "$name" $((SECONDS - start)))")
  echo "== $name: $((SECONDS - start)) s"
}
preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  ctest --preset "$1" -j "$jobs"
}
# The Debian package: only the program and what it installs are built (the package preset), no tests.
package() {
  cmake --preset package >/dev/null
  cmake --build --preset package -j "$jobs"
  rm -f build/package/zivevide_*.deb
  (cd build/package && cpack -G DEB)
  local debs=(build/package/zivevide_*.deb)
  bash tests/packaging/check_package.sh "${debs[0]}"
}
stage "packages" bash scripts/deps.sh
stage "dev" preset dev
stage "asan-ubsan" preset asan-ubsan
stage "tsan" preset tsan
stage "package" package
echo "== stage times"
printf '%s\n' "${times[@]}"
