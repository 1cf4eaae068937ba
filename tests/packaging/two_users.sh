#!/usr/bin/env bash
# Two users run one system-wide install of the program: an executable in a folder owned by root that
# nobody else may write. Each user's notes go to that user's own ~/.local/share/zivevide/zivevide.ini
# (folder 0700, file 0600); a jotling saved through the window comes back at the next start; the two
# users' notes never meet, also while both copies run at once; nothing is written beside the executable.
#
#   tests/packaging/two_users.sh <path-to-zivevide-executable>
#
# Needs root (it makes two users and removes them at the end); exits 77 without it. Runs the programs on
# a virtual X display of its own (Xvfb, local connections only) and works their windows with xdotool.
set -Eeuo pipefail

exe=${1:?usage: two_users.sh <path-to-zivevide-executable>}
exe=$(realpath "$exe")
if [ "$(id -u)" -ne 0 ]; then
  echo "two_users.sh: skipped, making users needs root"
  exit 77
fi
for tool in useradd userdel runuser Xvfb xdotool xclip; do
  command -v "$tool" >/dev/null || { echo "two_users.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zv-two-users.XXXXXX)
chmod 0755 "$work"
users=("zvtest1-$$" "zvtest2-$$")
made_users=()
xvfb_pid=

cleanup() {
  local status=$?
  set +e
  trap - ERR
  for u in "${made_users[@]}"; do
    # The test's own users run nothing but what the test started (a program left by a failed step).
    for pid in $(pgrep -u "$u"); do kill -KILL "$pid"; done
  done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid"
    wait "$xvfb_pid"
  fi
  for u in "${made_users[@]}"; do
    userdel -r "$u" 2>/dev/null || userdel "$u"
  done
  rm -rf "$work"
  if [ "$status" -eq 0 ]; then echo "two_users.sh: passed"; else echo "two_users.sh: FAILED" >&2; fi
  exit "$status"
}
trap cleanup EXIT INT TERM
trap 'echo "two_users.sh: line $LINENO failed: $BASH_COMMAND" >&2' ERR

fail() {
  echo "two_users.sh: $*" >&2
  exit 1
}

# Waits for Command to succeed, polling up to about Tries tenths of a second; false if it never does.
wait_for() {
  local tries=$1
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

for u in "${users[@]}"; do
  useradd --create-home --home-dir "$work/home-$u" --shell /usr/sbin/nologin --user-group "$u"
  made_users+=("$u")
  install -d -m 0700 -o "$u" -g "$u" "$work/run-$u"
done

# The install: the executable where it is when that is already a folder of root's that nobody else may
# write and the users can reach, otherwise a copy in one.
folder=$(dirname "$exe")
mode=$(stat -c %a "$folder")
if [ "$(stat -c %u "$folder")" = 0 ] && (((8#$mode & 8#022) == 0)) &&
  runuser -u "${users[0]}" -- test -x "$exe"; then
  install_dir=$folder
else
  install_dir=$work/bin
  install -d -m 0755 -o root -g root "$install_dir"
  install -m 0755 -o root -g root "$exe" "$install_dir/zivevide"
  exe=$install_dir/zivevide
fi
beside_before=$(ls -A "$install_dir")
echo "two_users.sh: $exe run by ${users[*]}"

# A display of its own for the test: any local client may connect (the users have no cookie), nobody
# over the network.
Xvfb -displayfd 5 -ac -noreset -nolisten tcp -screen 0 1280x1024x24 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

# Starts the program as User in the background, with a clean environment of the user's own.
start_as() {
  local u=$1
  runuser -u "$u" -- env -i HOME="$work/home-$u" USER="$u" LOGNAME="$u" PATH=/usr/bin:/bin \
    LANG=C.UTF-8 DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$work/run-$u" "$exe" \
    >>"$work/$u.log" 2>&1 &
}
# The program's process of User (the one runuser started).
pid_of() { pgrep -u "$1" -x zivevide; }
windows() { xdotool search --onlyvisible --name '^Zivevide 2$' 2>/dev/null | sort || true; }
count_windows() { [ "$(windows | grep -c . || true)" -eq "$1" ]; }
# Clicks at a point of Window given relative to its top left corner (tests/support/WindowPoints.h).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1 || fail "no window $1 to click at $2,$3"; }
# Ends User's program as the end of the session does (the store is written) and waits for it.
end_as() {
  local u=$1 pid
  pid=$(pid_of "$u") || fail "$u's program is not running"
  kill -TERM "$pid"
  wait_for 100 bash -c "! kill -0 $pid" || fail "$u's program did not end"
}

store_of() { echo "$work/home-$1/.local/share/zivevide/zivevide.ini"; }

# First start of each user, alone on the display: a jotling typed into the window and saved.
for u in "${users[@]}"; do
  start_as "$u"
  wait_for 200 count_windows 1 || fail "$u's window did not appear: $(cat "$work/$u.log")"
  w=$(windows)
  click "$w" 360 92 && xdotool type --delay 20 "Note of $u"
  click "$w" 360 60 && xdotool type --delay 20 "G"
  click "$w" 600 300 && xdotool type --delay 20 "secret-$u"
  click "$w" 537 61
  store=$(store_of "$u")
  wait_for 100 grep -q "secret-$u" "$store" || fail "$u's jotling did not reach $store"
  echo "two_users.sh: $u saved a jotling to $store"
  click "$w" 38 20 # EXIT
  wait_for 100 bash -c "! pgrep -u $u -x zivevide" || fail "$u's program did not end at EXIT"
  [ "$(stat -c '%a %U' "$store")" = "600 $u" ] || fail "$store: $(stat -c '%a %U' "$store")"
  [ "$(stat -c '%a %U' "$(dirname "$store")")" = "700 $u" ] || fail "$(dirname "$store"): wrong mode or owner"
done

# Both at once: the single-copy guard of one user's store never answers the other's start. Each
# window shows its own user's jotling (opened from the title list and copied to the clipboard).
declare -A window_of
for u in "${users[@]}"; do
  before=$(windows)
  shown=$(echo -n "$before" | grep -c . || true)
  start_as "$u"
  wait_for 200 count_windows $((shown + 1)) ||
    fail "$u's window did not appear beside the other's: $(cat "$work/$u.log")"
  window_of[$u]=$(comm -13 <(echo "$before") <(windows))
done
echo "two_users.sh: both run at once, windows ${window_of[*]}"
for u in "${users[@]}"; do
  w=${window_of[$u]}
  xdotool windowraise "$w"
  click "$w" 100 186 # the first title of the first group
  click "$w" 289 20  # Copy
  wait_for 50 bash -c "xclip -o -selection clipboard | grep -qx 'secret-$u'" ||
    fail "$u's window does not show $u's jotling at the next start: '$(xclip -o -selection clipboard 2>&1)'"
  echo "two_users.sh: $u's window shows $u's jotling again"
done
for u in "${users[@]}"; do end_as "$u"; done

# The notes never meet, and nothing lies beside the executable.
a=${users[0]} b=${users[1]}
grep -q "secret-$a" "$(store_of "$a")" || fail "$a's store lost $a's jotling"
grep -q "secret-$b" "$(store_of "$b")" || fail "$b's store lost $b's jotling"
! grep -q "secret-$b" "$(store_of "$a")" || fail "$b's jotling is in $a's store"
! grep -q "secret-$a" "$(store_of "$b")" || fail "$a's jotling is in $b's store"
[ "$(ls -A "$install_dir")" = "$beside_before" ] || fail "written beside the executable: $(ls -A "$install_dir")"
for u in "${users[@]}"; do
  [ ! -e "$work/home-$u/.local/bin" ] || fail "$u has a ~/.local/bin"
done
