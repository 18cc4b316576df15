#!/usr/bin/env bash
# The key wait in the real program: it sleeps while no key comes (on the main screen, in a
# pull-down and in a dialog, the program uses a small part of one processor, where a busy loop
# would use all of it), and it ends the program when its terminal reaches its end of file
# (line editing switched on from outside, then Ctrl+D typed) while hang-ups are ignored: the
# program ends by SIGHUP and the next start offers the unsaved work.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }

sox -n -r 11025 -b 8 -c 1 "$run/take.wav" synth 2 sine 440
ticks_per_second="$(getconf CLK_TCK)"

# The processor time (user and system, in clock ticks) the process has used so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Fails when the process uses half a processor or more over two seconds of waiting for a key
# (a loop that never sleeps uses all of one). Not a speed measure: the sanitized program waiting
# for a key uses a fiftieth of that bound or less.
expect_sleeping() {
  local pid="$1" what="$2" before after start end used elapsed
  before="$(cpu_ticks "$pid")"
  start="$(date +%s%N)"
  sleep 2
  after="$(cpu_ticks "$pid")"
  end="$(date +%s%N)"
  used=$(( (after - before) * 1000 / ticks_per_second ))
  elapsed=$(( (end - start) / 1000000 ))
  (( used * 2 < elapsed )) || fail "$what: the key wait used $used ms of processor time in $elapsed ms"
}

start_shell
tmux send-keys -t "$session" "clear; SDL_AUDIODRIVER=dummy bash -c 'trap \"\" HUP; exec \"$bin/sonitrek\" take.wav'; echo PROGRAM-EXIT''=\$?" Enter
wait_for " Korvane Sonitrek - take.wav"
pid="$(program_pid)"
expect_sleeping "$pid" "the main screen"
send_keys M-e
wait_for "║ Insert Silence "
expect_sleeping "$pid" "an open pull-down"
send_keys i
wait_for "Seconds:"
expect_sleeping "$pid" "a dialog"
type_text "0.50"
send_keys Enter
wait_for "Duration: 2.50  sec"

# The terminal at its end: every read gives end of file. The process ends by the hang-up
# signal it had ignored and keeps the unsaved work for the next start.
tty="$(tmux display -p -t "$session" '#{pane_tty}')"
stty -F "$tty" icanon
send_keys C-d C-d C-d C-d C-d
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program goes on with its terminal at end of file"
wait_for "PROGRAM-EXIT=129"
stty -F "$tty" sane
start_program
wait_for "Unsaved work from an earlier run was found (2.50 sec)."
send_keys Down Enter
wait_for "Duration: 0.00  sec"
exit_program
[ -z "$(temp_names)" ] || fail "an exit left: $(temp_names)"
[ "$(run_names)" = "take.wav" ] || fail "an exit left: $(run_names)"

echo "key wait e2e: ok"
