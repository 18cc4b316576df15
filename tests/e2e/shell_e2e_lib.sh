# Shared steps of the program's end-to-end tests (sourced by tests/e2e/shell_*_e2e.sh).
# Each run gets a fresh directory: bin/ holds a copy of the program, run/ is the directory it
# starts in (its start and work directory), home/, config/ and cache/ are the user's home and
# XDG directories, so the configuration ($config) and the temp directory ($temp, the default
# one) are this run's own and the developer's are never touched.
# The program runs in tmux at 80 x 25 with SDL's disk audio driver writing into the work dir;
# tmux runs on a server of this run's own (tmux_socket_lib.sh).
set -euo pipefail

program="$1"
[ -x "$program" ] || { echo "usage: $0 path/to/sonitrek" >&2; exit 2; }
session="sonitrek_e2e_$$"
work="$(mktemp -d)"
bin="$work/bin"
run="$work/run"
config="$work/config/sonitrek/dstk.cfg"
temp="$work/cache/sonitrek"
mkdir -p "$bin" "$run" "$work/home"
cp "$program" "$bin/sonitrek"
source "$(dirname "${BASH_SOURCE[0]}")/tmux_socket_lib.sh"
trap 'end_tmux; rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/screen_lib.sh"

# A shell in a fresh tmux session of the given size (80 x 25 unless told).
start_shell() {
  tmux kill-session -t "$session" 2>/dev/null || true
  tmux new-session -d -s "$session" -x "${1:-80}" -y "${2:-25}" -e LANG=C.UTF-8 -e HOME="$work/home" \
    -e XDG_CONFIG_HOME="$work/config" -e XDG_CACHE_HOME="$work/cache" "bash --norc --noprofile"
  tmux send-keys -t "$session" "cd '$run'; echo SHELL''READY" Enter
  wait_for "SHELLREADY"
}

# Starts the program from run/ with the given arguments; its exit code is shown as
# PROGRAM-EXIT=n when it ends. AUDIO picks SDL's audio driver (disk unless told).
start_program() {
  # The screen is cleared first, so that an earlier run's exit line cannot be taken for this one's.
  tmux send-keys -t "$session" "clear" Enter
  for _ in $(seq 100); do
    screen | grep -qF "PROGRAM-EXIT=" || break
    sleep 0.05
  done
  # The marker is split on the command line so that only the echo's output reads PROGRAM-EXIT=.
  tmux send-keys -t "$session" "clear; SDL_AUDIODRIVER=${AUDIO:-disk} SDL_DISKAUDIOFILE='$work/audio-out.raw' '$bin/sonitrek' $*; echo PROGRAM-EXIT''=\$?" Enter
}

# Types keys into the program: send_keys M-f x (tmux key names), type_text for literal text.
send_keys() { tmux send-keys -t "$session" "$@"; }
type_text() { tmux send-keys -t "$session" -l "$1"; }

# From the transport bar: types a selection into the range form (seconds, as "0.50") and waits
# until both values are stored (leaving a field stores it).
type_range() {
  send_keys Tab
  type_text "$1"
  send_keys Down
  type_text "$2"
  send_keys Up
  wait_for "End range:   $2"
  wait_for "Start range: $1"
}

# File > Exit and the exit code 0.
exit_program() {
  send_keys M-f
  wait_for "║ Exit       ║"
  send_keys x
  wait_for "PROGRAM-EXIT="
  expect_screen "PROGRAM-EXIT=0"
}

# File > Exit answered "no" at "Save changes?", and the exit code 0.
exit_program_without_saving() {
  send_keys M-f
  wait_for "║ Exit       ║"
  send_keys x
  wait_for "Save changes?"
  send_keys Down Enter
  wait_for "PROGRAM-EXIT="
  expect_screen "PROGRAM-EXIT=0"
}

# The configuration's format (rate, bits, stereo, kind: 10 bytes at offset 299) as hex, and
# the file's size.
config_format() { od -An -tx1 -j299 -N10 "$config" | tr -s ' ' | sed 's/^ //;s/ $//'; }
config_size() { stat -c %s "$config"; }

# The names in run/ (the start directory), one per line, sorted.
run_names() { ls -A "$run" | sort; }
# The names in the temp directory, one per line, sorted (none when it was never made).
temp_names() { [ ! -d "$temp" ] || ls -A "$temp" | sort; }
# The same without the run file that a running program keeps in its temp directory.
temp_names_while_running() { temp_names | grep -v '^\.stk......\.run$' || true; }
# Fails unless the temp directory is empty and the start directory holds just the given names
# (one per line): what a run that has ended leaves behind. what names the step for the message.
expect_left() {
  [ -z "$(temp_names)" ] || fail "$2 left in the temp directory: $(temp_names)"
  [ "$(run_names)" = "$1" ] || fail "$2 left in the start directory: $(run_names)"
}

# Closes every terminal of this run at once, as closing the terminal window does: ends the
# run's tmux server by its pid (the next start_shell starts a new one).
end_server() {
  local pid
  pid="$(tmux display-message -p '#{pid}' 2>/dev/null)" || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
}

# The pid of the newest program started from bin/ (empty when none runs).
program_pid() { pgrep -n -f "^$bin/sonitrek" || true; }

# Waits up to 5 s for a process to end.
wait_process_ends() {
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  fail "process $1 is still running"
}

# Edit > Insert Silence of the given seconds at the position.
insert_silence() {
  send_keys M-e
  wait_for "║ Insert Silence "
  send_keys i
  wait_for "Seconds:"
  type_text "$1"
  send_keys Enter
}
