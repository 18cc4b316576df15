#!/usr/bin/env bash
# CPU of the whole program (sound driver, level meter and screen together, in a real terminal)
# while it records 44.1 kHz 16-bit stereo, and for comparison while it sits stopped and while
# Record is armed (the input monitor). Target while recording: under 2 % of a core; the last
# line says whether it is met.
#
#   bench/record_meter_cpu_bench.sh build/sonitrek [seconds]   (default 10 s per phase)
#
# The program runs in tmux at 80 x 25 on a server of its own, with SDL's disk audio driver: the
# capture device reads a tone from a file at real-time speed, as a sound card delivers it.
set -euo pipefail
program="$(realpath "$1")"
seconds="${2:-10}"
for tool in tmux sox; do command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }; done
work="$(mktemp -d)"
mkdir -p "$work/bin" "$work/run"
cp "$program" "$work/bin/sonitrek"
tmux() { command tmux -S "$work/tmux.sock" "$@"; }
pid=""
server=""
# What this script started, ended by its pid: the program (when File > Exit did not end it),
# then the tmux server of its own socket.
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
target_percent=2

# A second of 44.1 kHz 16-bit stereo, so that New and Record take that format, and the input:
# a tone at half of full scale, long enough for every phase.
sox -D -n -r 44100 -b 16 -c 2 "$work/format.wav" synth 1 sine 440 vol 0.5
sox -D -n -r 44100 -b 16 -c 2 -t raw -e signed-integer -L "$work/input.raw" synth $((3 * seconds + 10)) sine 440 vol 0.5

screen() { tmux capture-pane -t bench -p; }
wait_for() {
  for _ in $(seq 100); do screen | grep -qF -- "$1" && return 0; sleep 0.1; done
  echo "the screen never showed: $1" >&2
  screen >&2
  exit 1
}
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# CPU of the program over the given seconds, in per cent of one core.
measure() {
  local before after start end
  before="$(ticks)"
  start="$(date +%s.%N)"
  sleep "$seconds"
  after="$(ticks)"
  end="$(date +%s.%N)"
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$start" -v e="$end" \
    'BEGIN { printf "%.2f %% of a core (%.2f s CPU in %.2f s)\n", 100 * t / hz / (e - s), t / hz, e - s }'
}

# The program's configuration and temp directories are in the work directory too.
tmux new-session -d -s bench -x 80 -y 25 -e LANG=C.UTF-8 -e XDG_CONFIG_HOME="$work/config" -e XDG_CACHE_HOME="$work/cache" \
  "cd '$work/run' && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIOFILEIN='$work/input.raw' '$work/bin/sonitrek' '$work/format.wav'"
server="$(tmux display-message -p -t bench '#{pid}')"
pid="$(tmux display-message -p -t bench '#{pane_pid}')"
wait_for " Korvane Sonitrek - format.wav"
tmux send-keys -t bench M-f
wait_for "║ Open "
tmux send-keys -t bench n
wait_for "Sample Rate: 44100 Hz Stereo  16 bit"
sleep 1
echo "stopped:        $(measure)"
tmux send-keys -t bench Right Right Right Enter
wait_for " dB"
echo "Record armed:   $(measure)"
tmux send-keys -t bench Left Enter
wait_for " Duration: 0.00  sec    # Samples: 0    File Size: 0 "
sleep 1
screen | sed -n 9p | grep -q " dB" || { echo "no meter while recording" >&2; exit 1; }
recording="$(measure)"
echo "recording:      $recording"
tmux send-keys -t bench Right Right Enter
wait_for "Position: 0.00"
tmux send-keys -t bench M-f
wait_for "║ Exit "
tmux send-keys -t bench x
wait_for "Save changes?"
tmux send-keys -t bench Down Enter
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
percent="${recording%% *}"
if awk -v p="$percent" -v t="$target_percent" 'BEGIN { exit !(p < t) }'; then
  echo "recording with the meter: $percent % of a core (target < $target_percent %): target met"
else
  echo "recording with the meter: $percent % of a core (target < $target_percent %): target NOT met"
fi
