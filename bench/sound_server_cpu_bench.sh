#!/usr/bin/env bash
# The whole program's CPU while it plays and while it records 44.1 kHz 16-bit stereo through a
# real sound server (a private PulseAudio with null sinks), against paplay and parec doing the
# same in the same run; and how soon a server that dies while playing (three times), or hangs
# while recording, is shown as lost. Targets: under
# 1 % of a core playing and recording, the loss shown within 0.5 s; the last lines say whether
# they are met.
#
#   bench/sound_server_cpu_bench.sh build/sonitrek [seconds]   (default 10 s per measurement)
#
# The program runs in tmux at 80 x 25 on a server of its own (the end-to-end tests' machinery,
# tests/e2e/shell_e2e_lib.sh and sound_server_lib.sh, which end everything they start).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$(realpath "$1")"
seconds="${2:-10}"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }
source "$root/tests/e2e/shell_e2e_lib.sh" "$program"
source "$root/tests/e2e/sound_server_lib.sh"
target_percent=1
target_loss_ms=500

sox -D -n -r 44100 -b 16 -c 2 "$run/tone.wav" synth $((seconds + 20)) sine 440 vol 0.5

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# CPU of process $1 over the measuring time, in per cent of one core (the number first).
measure() {
  local before after start end
  before="$(ticks "$1")"
  start="$(date +%s.%N)"
  sleep "$seconds"
  after="$(ticks "$1")"
  end="$(date +%s.%N)"
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$start" -v e="$end" \
    'BEGIN { printf "%.2f %% of a core (%.2f s CPU in %.2f s)", 100 * t / hz / (e - s), t / hz, e - s }'
}
press() {
  local keys=(Home) i
  for ((i = 0; i < $1; i++)); do keys+=(Right); done
  send_keys "${keys[@]}" Enter
}
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
modules=("module-null-sink sink_name=play rate=44100 channels=2 format=s16le"
         "module-null-sink sink_name=feed rate=44100 channels=2 format=s16le")
need_pulse "${modules[@]}"
pactl set-default-sink play
pactl set-default-source feed.monitor
# Feed plays silence throughout, so that its monitor (the recordings' input) flows from the
# start: a null sink's monitor delivers nothing for a while after the sink was idle.
keep_busy feed 44100 2

start_shell
pulse_program
start_program tone.wav
wait_for " Korvane Sonitrek - tone.wav"
pid="$(program_pid)"
# Setup takes the open file's format for new recordings: 44.1 kHz 16-bit stereo.
send_keys M-o
wait_for "Set up"
send_keys s
wait_for "Input device:"
send_keys Enter
wait_for " Korvane Sonitrek - tone.wav"

press 2
sleep 1
playing="$(measure "$pid")"
press 4
paplay -d play "$run/tone.wav" &
helper_pids+=("$!")
sleep 1
paplay_cpu="$(measure "$!")"
stop_pid "$!"

press 3
sleep 0.3
press 2
sleep 1
recording="$(measure "$pid")"
press 4
sleep 0.5
screen | grep -qF "The sound system delivered" && fail "the recording came up short"
parec -d feed.monitor --format=s16le --rate=44100 --channels=2 --file-format=wav "$work/parec.wav" &
helper_pids+=("$!")
sleep 1
parec_cpu="$(measure "$!")"
stop_pid "$!"

restart_server() {
  kill_server
  start_pulse "${modules[@]}" || fail "the server did not start again"
  pactl set-default-sink play
  pactl set-default-source feed.monitor
}

# How soon a server that dies while the program plays is shown as lost (three times).
losses=()
for _ in 1 2 3; do
  press 2
  sleep 1
  killed="$(now_ms)"
  kill_server
  for _ in $(seq 300); do
    screen | grep -qF "The sound device was lost" && break
    sleep 0.01
  done
  losses+=("$(( $(now_ms) - killed ))")
  send_keys Enter
  restart_server
done
# A server that hangs while recording: the input delivers nothing any more. (The recording runs
# for 3 s first: the monitor of a sink that was idle starts to deliver late.)
keep_busy feed 44100 2
press 3
wait_for "Save changes?"
send_keys n
sleep 0.3
press 2
sleep 3
stopped="$(now_ms)"
kill -STOP "${server_pids[0]}"
for _ in $(seq 300); do
  screen | grep -qF "The sound device was lost" && break
  sleep 0.01
done
losses+=("$(( $(now_ms) - stopped ))")
send_keys Enter
restart_server
exit_program_without_saving

echo "playing:   sonitrek $playing; paplay $paplay_cpu"
echo "recording: sonitrek $recording; parec $parec_cpu"
echo "loss shown after: ${losses[*]} ms (killed while playing, three times; hung while recording)"
verdict() { if awk -v v="$2" -v t="$3" 'BEGIN { exit !(v < t) }'; then echo "$1: target met"; else echo "$1: target NOT met"; fi; }
verdict "playing ${playing%% *} % of a core (target < $target_percent %)" "${playing%% *}" "$target_percent"
verdict "recording ${recording%% *} % of a core (target < $target_percent %)" "${recording%% *}" "$target_percent"
worst="$(printf '%s\n' "${losses[@]}" | sort -n | tail -1)"
verdict "slowest loss shown after $worst ms (target < $target_loss_ms ms)" "$worst" "$target_loss_ms"
