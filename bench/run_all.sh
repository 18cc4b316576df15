#!/usr/bin/env bash
# Builds the Release program and its benchmarks and prints one table: every edit and transform
# from the choice to the redrawn screen against cp, cat and sox (command_bench), then the whole
# program's CPU while it waits for a key and while it plays, in a real terminal (tmux at 80 x 25,
# SDL's disk audio driver, which keeps real time as a sound card does).
#
#   bench/run_all.sh [command_bench options: --minutes 10,60 --runs 5 DIRECTORY]
#
# Needs cmake, ninja, tmux and sox. Files go below DIRECTORY (default $TMPDIR or /tmp) and are
# removed afterwards; the 60-minute file is about 635 MB.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build}"
jobs="${JOBS:-8}"
cpu_seconds="${CPU_SECONDS:-20}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONITREK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target sonitrek command_bench >/dev/null

echo "command: bench/run_all.sh $*"
"$build/command_bench" "$@"

# ---------------------------------------------------------------------------------------------
# CPU of the whole program in a terminal

work="$(mktemp -d "${TMPDIR:-/tmp}/sonitrek-cpu-XXXXXX")"
socket="sonitrek-bench-$$"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin" "$work/run"
cp "$build/sonitrek" "$work/bin/sonitrek"
seconds=$((cpu_seconds * 3 + 30))
sox -n -r 44100 -b 16 -c 2 "$work/run/tone.wav" synth "$seconds" sine 440 sine 660 vol 0.3

screen() { tmux -L "$socket" capture-pane -t bench -p; }
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "the program never showed: $1" >&2
  screen >&2
  exit 1
}
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# Percent of one core used over the given seconds.
cpu_percent() {
  local before after hz
  hz="$(getconf CLK_TCK)"
  before="$(ticks)"
  sleep "$1"
  after="$(ticks)"
  awk -v t=$((after - before)) -v hz="$hz" -v s="$1" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}
counter() { screen | sed -n 's/.* Position: \([0-9. ]*[0-9]\).*/\1/p' | head -1; }

# The program's configuration and temp directories are in the work directory too.
tmux -L "$socket" new-session -d -s bench -x 80 -y 25 -e LANG=C.UTF-8 -e XDG_CONFIG_HOME="$work/config" \
  -e XDG_CACHE_HOME="$work/cache" "cd '$work/run' && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null exec '$work/bin/sonitrek' tone.wav"
pid="$(tmux -L "$socket" display-message -p -t bench '#{pane_pid}')"
wait_for "tone.wav"
sleep 2
idle="$(cpu_percent "$cpu_seconds")"
tmux -L "$socket" send-keys -t bench Right Right Enter  # Play
sleep 2
start_position="$(counter)"
playing="$(cpu_percent "$cpu_seconds")"
end_position="$(counter)"
[ "$start_position" != "$end_position" ] || { echo "the program did not play" >&2; exit 1; }

echo
echo "Whole program in tmux (80 x 25), SDL disk driver, 44.1 kHz 16-bit stereo; CPU of one core over $cpu_seconds s:"
echo
echo "| state | CPU | target |"
echo "|---|---:|---|"
echo "| waiting for a key | $idle % | < 0.3 % |"
echo "| playing (position $start_position to $end_position) | $playing % | < 1 % |"
