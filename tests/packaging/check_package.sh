#!/usr/bin/env bash
# Checks a built Debian package of Zivevide 2 the way a distribution would: its exact file list and
# modes, its control fields and dependencies (each library the executable links or loads with dlopen
# has its package among them), the desktop entry, the AppStream data, the icons at their real sizes, the
# manual page, the changelog and copyright files, and lintian. With tests/packaging/two_users.sh present,
# it also runs that test on the unpacked executable from a folder only root can write.
#   tests/packaging/check_package.sh build/package/zivevide_<version>_<arch>.deb
set -uo pipefail
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root" || exit 1

passed=0
failed=0
# check NAME COMMAND...: runs one check; its output is shown only when it fails.
check() {
  local name=$1 out
  shift
  if out=$("$@" 2>&1); then
    passed=$((passed + 1))
    echo "PASS $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    printf '%s\n' "$out" | sed 's/^/    /'
  fi
}

version=$(sed -n 's/^FILEVERSION[[:space:]]*\([0-9.]*\)[[:space:]]*$/\1/p' \
  "$source_root/packaging/zivevide.version")
arch=$(dpkg --print-architecture)
app_id=invalid.qxv.zivevide
exe=$root/usr/bin/zivevide
field() { dpkg-deb -f "$deb" "$1"; }

file_name() {
  [ "$(basename "$deb")" = "zivevide_${version}_${arch}.deb" ] ||
    { echo "named $(basename "$deb"), expected zivevide_${version}_${arch}.deb"; return 1; }
}

# Every entry with its mode and owner, against the list in package_files.txt (icons at every size the
# build renders; one list, so that a file gained or lost shows up here).
file_list() {
  local expected actual
  expected=$(grep -v '^#' "$here/package_files.txt" | sort)
  actual=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort)
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
}

control_fields() {
  local bad=0 name want got
  for pair in Package=zivevide "Version=$version" "Architecture=$arch" Section=utils Priority=optional; do
    name=${pair%%=*} want=${pair#*=} got=$(field "$name")
    [ "$got" = "$want" ] || { echo "$name: '$got', expected '$want'"; bad=1; }
  done
  [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    { echo "Maintainer: '$(field Maintainer)'"; bad=1; }
  local synopsis long
  synopsis=$(field Description | head -n 1)
  long=$(field Description | tail -n +2)
  { [ -n "$synopsis" ] && [ ${#synopsis} -le 80 ] && [[ ! $synopsis =~ \.$ ]]; } ||
    { echo "synopsis: '$synopsis'"; bad=1; }
  [ "$(printf '%s\n' "$long" | grep -c '^ [^ .]')" -ge 5 ] || { echo "long description: '$long'"; bad=1; }
  return $bad
}

# The packages Depends names, alternatives included, without versions.
depends_packages() {
  field Depends | tr ',|' '\n\n' | sed 's/(.*//; s/:.*//; s/[[:space:]]//g' | grep -v '^$' | sort -u
}

# The package that ships the library with this soname for the package's architecture on this machine.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
package_of_soname() {
  dpkg -S "*/$multiarch/$1" 2>/dev/null | grep -v '^diversion' | head -n 1 | cut -d: -f1
}

# Each library the executable links (its DT_NEEDED entries) comes from a package the package depends on:
# dpkg-shlibdeps found them.
linked_libraries() {
  local bad=0 soname package deps
  deps=$(depends_packages)
  while read -r soname; do
    package=$(package_of_soname "$soname")
    [ -n "$package" ] || { echo "$soname: no package ships it"; bad=1; continue; }
    grep -qx "$package" <<<"$deps" || { echo "$soname ($package) is linked but not a dependency"; bad=1; }
  done < <(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  return $bad
}

# Each library the executable loads with dlopen (the sonames among its strings that it does not link)
# comes from a declared dependency; and every soname the source passes to dlopen is among them, so the
# search over the binary cannot miss one.
dlopened_libraries() {
  local bad=0 soname package deps needed loaded
  deps=$(depends_packages)
  needed=$(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
  loaded=$(strings -a "$exe" | grep -E '^lib[A-Za-z0-9_+.-]*\.so(\.[0-9]+)*$' | sort -u |
    comm -23 - <(printf '%s\n' "$needed"))
  while read -r soname; do
    grep -qx "$soname" <<<"$loaded" ||
      { echo "the source dlopens $soname, not found in the executable"; bad=1; }
  done < <(grep -rhoE --include='*.cpp' --include='*.h' 'dlopen\("[^"]+"' \
    "$source_root"/{app,base,components,crypto,platform,registry,store,text,version} |
    sed 's/dlopen("\(.*\)"/\1/' | sort -u)
  [ -n "$loaded" ] || { echo "no dlopen soname found in the executable"; return 1; }
  while read -r soname; do
    package=$(package_of_soname "$soname")
    [ -n "$package" ] || { echo "$soname: no package ships it"; bad=1; continue; }
    grep -qx "$package" <<<"$deps" ||
      { echo "$soname ($package) is loaded with dlopen but not a dependency"; bad=1; }
  done <<<"$loaded"
  return $bad
}

# The packages the program needs without linking them: the mail hand-over and the designed fonts.
runtime_packages() {
  local bad=0 deps
  deps=$(depends_packages)
  for package in xdg-utils fonts-liberation2 fonts-dejavu-core; do
    grep -qx "$package" <<<"$deps" || { echo "$package is not a dependency"; bad=1; }
  done
  return $bad
}

stripped() {
  file -b "$exe" | grep -q ', stripped' || { file -b "$exe"; return 1; }
}

desktop_entry() {
  local entry=$root/usr/share/applications/$app_id.desktop
  desktop-file-validate "$entry" || return 1
  grep -qx 'Exec=zivevide' "$entry" && grep -qx 'Icon=zivevide' "$entry"
}

metainfo() {
  local xml=$root/usr/share/metainfo/$app_id.metainfo.xml
  appstreamcli validate --no-net "$xml" || return 1
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$xml" ||
    { echo "no launchable naming $app_id.desktop"; return 1; }
  grep -q '<project_license>MIT</project_license>' "$xml" || { echo "project_license is not MIT"; return 1; }
  local newest
  newest=$(grep -o '<release version="[^"]*"' "$xml" | head -n 1 | cut -d'"' -f2)
  [ "$newest" = "$version" ] || { echo "newest release $newest, package version $version"; return 1; }
}

# The desktop entry, the AppStream data and the icon, read together as a software centre reads them.
installed_tree() {
  appstreamcli validate-tree --no-net "$root"
}

# Each PNG's header gives the width and height of its folder's name (NxN).
icon_sizes() {
  local bad=0 count=0 png size w h
  while IFS= read -r png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
      { echo "$png: not a PNG"; bad=1; continue; }
    w=$((16#$(od -An -j16 -N4 -tx1 "$png" | tr -d ' \n')))
    h=$((16#$(od -An -j20 -N4 -tx1 "$png" | tr -d ' \n')))
    [ "${w}x${h}" = "$size" ] || { echo "$png: ${w}x${h} in $size"; bad=1; }
    count=$((count + 1))
  done < <(find "$root/usr/share/icons/hicolor" -name '*.png')
  [ "$count" -gt 0 ] || { echo "no PNG icons"; return 1; }
  grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/zivevide.svg" ||
    { echo "no scalable icon"; bad=1; }
  return $bad
}

# man renders the page with groff's warnings on, and says nothing on its error output.
man_page() {
  local page=$root/usr/share/man/man1/zivevide.1.gz errors
  errors=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || return 1
  [ -z "$errors" ] || { printf '%s\n' "$errors"; return 1; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'zivevide.ini' ||
    { echo "no store named"; return 1; }
}

changelog_and_copyright() {
  local doc=$root/usr/share/doc/zivevide top
  top=$(zcat "$doc/changelog.gz" | head -n 1)
  [[ $top =~ ^zivevide\ \(([^\)]*)\) ]] && [ "${BASH_REMATCH[1]}" = "$version" ] ||
    { echo "changelog's newest entry: '$top', package version $version"; return 1; }
  local format='Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'
  head -n 1 "$doc/copyright" | grep -qxF "$format" ||
    { echo "copyright is not machine-readable"; return 1; }
  grep -qx 'License: MIT' "$doc/copyright" && grep -q 'The Zivevide 2 developers' "$doc/copyright"
}

# Tags lintian may report as errors or warnings, each with the reason it stays (none today); any other
# error or warning fails the check.
lintian_allowed=()
lintian_report() {
  local out tag bad=0
  out=$(lintian --tag-display-limit 0 "$deb" 2>&1)
  printf '%s\n' "$out"
  while read -r tag; do
    [ -n "$tag" ] || continue
    printf '%s\n' "${lintian_allowed[@]}" | grep -qx "$tag" || { echo "not allowed: $tag"; bad=1; }
  done < <(printf '%s\n' "$out" | sed -n 's/^[EW]: [^:]*: \([^ ]*\).*/\1/p' | sort -u)
  return $bad
}

# The program as a packaged install has it: in a folder owned by root that no one else can write, on a
# path every user can reach.
two_users() {
  local system rc
  system=$(mktemp -d)
  chmod 0755 "$system"
  cp -a "$root/." "$system/" && chown -R root:root "$system" &&
    bash "$here/two_users.sh" "$system/usr/bin/zivevide"
  rc=$?
  rm -rf "$system"
  return $rc
}

check "file name" file_name
check "file list" file_list
check "control fields" control_fields
check "linked libraries are dependencies" linked_libraries
check "dlopened libraries are dependencies" dlopened_libraries
check "runtime packages are dependencies" runtime_packages
check "stripped executable" stripped
check "desktop entry" desktop_entry
check "AppStream metainfo" metainfo
check "AppStream installed tree" installed_tree
check "icon sizes" icon_sizes
check "manual page" man_page
check "changelog and copyright" changelog_and_copyright
check "lintian" lintian_report
if [ -f "$here/two_users.sh" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    check "two users" two_users
  else
    echo "SKIP two users: needs root to make a folder only root can write"
  fi
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
