#!/usr/bin/env bash
# The installed program and its users: installed into a prefix, it is run by this user and
# then (when this user is root) by another user, nobody. No file ever appears under the
# prefix's bin/ beside the program; each user's settings go to their own configuration
# directory ($XDG_CONFIG_HOME/sonitrek/, or ~/.config/sonitrek/ when it is unset) and are
# there at their next run, and neither sees the other's; with no configuration the working
# copies go to the user's cache directory ($XDG_CACHE_HOME/sonitrek/, or ~/.cache/sonitrek/,
# made private), not to the directory the program was started in.
# Arguments: the cmake program, the build directory.
set -euo pipefail
cmake="$1"
build="$2"
work="$(mktemp -d)"
session="sonitrek_users_$$"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/tmux_socket_lib.sh"
trap 'end_tmux; rm -rf "$work"' EXIT
chmod 0755 "$work"

source "$(dirname "${BASH_SOURCE[0]}")/../e2e/screen_lib.sh"

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
chmod -R a+rX "$prefix"
installed() { (cd "$prefix/bin" && ls -A); }

# A terminal (80 x 25) whose shell runs as the given user ("" for this one) with the given
# environment, in a start directory of its own.
start_user_shell() {
  local as="$1" environment="$2" start="$3"
  tmux kill-session -t "$session" 2>/dev/null || true
  tmux new-session -d -s "$session" -x 80 -y 25 -e LANG=C.UTF-8 \
    "$as env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME $environment SDL_AUDIODRIVER=dummy bash --norc --noprofile"
  tmux send-keys -t "$session" "cd '$start'; echo SHELL''READY" Enter
  wait_for "SHELLREADY"
}
# One run of the installed program: shows the Options menu, checks the marks given ("√" or
# "" before Audition and Auto Rewind), toggles the items named (a: Audition, r: Auto Rewind),
# checks where the working file is while it runs, and ends with File > Exit.
run_once() {
  local audition="$1" rewind="$2" toggles="$3" cache="$4" start="$5" key
  tmux send-keys -t "$session" "clear; '$prefix/bin/sonitrek'; echo PROGRAM-EXIT''=\$?" Enter
  wait_for "Duration: 0.00  sec"
  [ -n "$(find "$cache" -maxdepth 1 -name 'stk*' 2>/dev/null)" ] || fail "no working copy in $cache"
  [ -z "$(ls -A "$start")" ] || fail "the start directory holds: $(ls -A "$start")"
  tmux send-keys -t "$session" M-o
  wait_for "Auto Rewind"
  expect_screen "║${audition:+ $audition} Audition "
  expect_screen "║${rewind:+ $rewind} Auto Rewind "
  tmux send-keys -t "$session" Escape
  for key in $toggles; do
    tmux send-keys -t "$session" M-o
    wait_for "Auto Rewind"
    [ "$key" = a ] && tmux send-keys -t "$session" a
    [ "$key" = r ] && tmux send-keys -t "$session" R
    sleep 0.3
  done
  tmux send-keys -t "$session" M-f
  wait_for "║ Exit       ║"
  tmux send-keys -t "$session" x
  wait_for "PROGRAM-EXIT="
  expect_screen "PROGRAM-EXIT=0"
  [ "$(installed)" = sonitrek ] || fail "the prefix's bin/ holds: $(installed)"
  [ -z "$(ls -A "$cache")" ] || fail "the run left in $cache: $(ls -A "$cache")"
}
# The option bytes of a configuration (Audition, Auto Rewind).
options() { od -An -tu1 -j2 -N2 "$1" | tr -s ' ' | sed 's/^ //;s/ $//'; }

# This user, with the XDG variables set: Audition turned on, and on at the next run.
mkdir -p "$work/me/start"
me_config="$work/me/config/sonitrek/dstk.cfg"
start_user_shell "" "HOME='$work/me' XDG_CONFIG_HOME='$work/me/config' XDG_CACHE_HOME='$work/me/cache'" "$work/me/start"
run_once "" "√" a "$work/me/cache/sonitrek" "$work/me/start"
[ "$(options "$me_config")" = "1 1" ] || fail "this user's settings: $(options "$me_config")"
[ "$(stat -c %a "$work/me/cache/sonitrek")" = 700 ] || fail "the cache directory is not private"
run_once "√" "√" "" "$work/me/cache/sonitrek" "$work/me/start"
[ "$(options "$me_config")" = "1 1" ] || fail "this user's settings after the next run: $(options "$me_config")"

# Another user, nobody, with only HOME: the defaults (not this user's settings), ~/.config and
# ~/.cache; Auto Rewind turned off, and off at the next run; this user's file unchanged.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  other="$work/nobody"
  mkdir -p "$other/start"
  chown -R 65534:65534 "$other"
  mine="$(md5sum < "$me_config")"
  start_user_shell "setpriv --reuid=65534 --regid=65534 --clear-groups" "HOME='$other'" "$other/start"
  run_once "" "√" r "$other/.cache/sonitrek" "$other/start"
  [ "$(options "$other/.config/sonitrek/dstk.cfg")" = "0 0" ] || fail "nobody's settings: $(options "$other/.config/sonitrek/dstk.cfg")"
  [ "$(stat -c '%U %a' "$other/.config/sonitrek/dstk.cfg")" = "nobody 600" ] || fail "nobody's configuration is not nobody's own"
  run_once "" "" "" "$other/.cache/sonitrek" "$other/start"
  [ "$(md5sum < "$me_config")" = "$mine" ] || fail "the other user's run changed this user's settings"
else
  echo "not root: the run as another user is left out"
fi
[ "$(installed)" = sonitrek ] || fail "the prefix's bin/ holds: $(installed)"

echo "installed users: ok"
