#!/usr/bin/env bash
# The window kit on a real terminal: the demo program (built next to the program given as
# $1) opens its screen in tmux at 80 x 25, takes typed keys and a menu choice, and gives the
# terminal back as it was; a termination also gives it back (Ctrl+C is a key); a terminal below
# 80 x 24 is refused.
set -euo pipefail

demo="$(dirname "$1")/kit_demo"
[ -x "$demo" ] || { echo "no kit_demo next to $1" >&2; exit 1; }
session="kit_e2e_$$"
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/tmux_socket_lib.sh"
trap 'end_tmux; rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/screen_lib.sh"

start_shell() {
  tmux kill-session -t "$session" 2>/dev/null || true
  tmux new-session -d -s "$session" -x "$1" -y "$2" -e LANG=C.UTF-8 "bash --norc --noprofile"
  tmux send-keys -t "$session" "echo SHELL''READY" Enter
  wait_for "SHELLREADY"
}

# The terminal's modes as the shell sees them ("MO''DES": the typed command line, which may wrap,
# never shows the word the wait is for).
terminal_modes() {
  tmux send-keys -t "$session" "clear; stty -a | grep -o -- ' -\?icanon\| -\?echo ' | tr -d ' \n'; echo ' MO''DES'" Enter
  wait_for ' MODES'
  screen | grep -F ' MODES' | head -1
}

# 1. Open, type, choose, close.
start_shell 80 25
before="$(terminal_modes)"
[ "$before" = "icanonecho MODES" ] || fail "unexpected terminal modes before: $before"
tmux send-keys -t "$session" "clear; $demo 2>$work/stderr; echo DEMO-EXIT=\$?" Enter
wait_for "Korvane Technologies"
screen | grep -qF "│   Version 1.21 N        │" || fail "splash box incomplete"
wait_for "File name:"
screen | grep -q "STRAY" && fail "output reached the terminal behind the kit"
tmux send-keys -t "$session" "take-one.wav" Enter
wait_for " File "
tmux send-keys -t "$session" Enter
wait_for "║ Hello      ║"
tmux send-keys -t "$session" Escape   # a lone Escape closes the pull-down
for _ in $(seq 50); do screen | grep -qF "║ Hello      ║" || break; sleep 0.1; done
screen | grep -qF "║ Hello      ║" && fail "Escape did not close the pull-down"
tmux send-keys -t "$session" M-f      # Alt+F arrives as its BIOS code and opens File again
wait_for "║ Hello      ║"
tmux send-keys -t "$session" "h"
wait_for "Hello, take-one.wav"
tmux send-keys -t "$session" Enter
wait_for "DEMO-EXIT=0"
screen | grep -qF "typed: take-one.wav" || fail "typed text did not arrive"
screen | grep -qF "menu: 25" || fail "menu choice did not arrive"
screen | grep -q "STRAY" && fail "stray output appeared after the screen closed"
grep -q "STRAY-STDERR" "$work/stderr" && fail "standard error was not kept away while open"
after="$(terminal_modes)"
[ "$after" = "$before" ] || fail "terminal modes not restored: $after"

# 2. Ctrl+C is a key, not an interrupt; a termination while the screen is up gives the
# terminal back.
tmux send-keys -t "$session" "clear; $demo" Enter
wait_for "File name:"
pid="$(pgrep -n -f "^$demo")"
[ -n "$pid" ] || fail "the demo is not running"
tmux send-keys -t "$session" C-c
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "Ctrl+C ended the program"
kill -TERM "$pid"
after_interrupt="$(terminal_modes)"
[ "$after_interrupt" = "$before" ] || fail "terminal not restored after a termination: $after_interrupt"

# 3. Too small a terminal.
start_shell 60 20
tmux send-keys -t "$session" "clear; $demo; echo DEMO-EXIT=\$?" Enter
wait_for "DEMO-EXIT=255"
screen | grep -qF " Could not initialize display." || fail "no failure message"
screen | grep -qF " The terminal must be at least 80 columns by 24 rows." || fail "no size line"

echo "kit display e2e: ok"
