#!/usr/bin/env bash
# Builds the Release program and its benchmarks and prints the tables: every edit and transform,
# and the import of a 24-bit file, from the choice to the redrawn screen and on until the program
# is idle again, with the input cold (read from the disk) and warm (in the page cache), against
# a plain copy, cat and sox (command_bench), in each directory given and, when this runs as root
# and mkfs.xfs / mkfs.btrfs are installed, on an XFS and a btrfs image of its own (file systems
# that share blocks between files); then the whole program's CPU while it waits for a key and
# while it plays, in a real terminal (tmux at 80 x 25, SDL's disk audio driver, which keeps real
# time as a sound card does).
#
#   bench/run_all.sh [--minutes 10,60] [--runs 5] [DIRECTORY...]
#
# Needs cmake, ninja, tmux and sox. Files go below each DIRECTORY (default $TMPDIR or /tmp) and
# are removed afterwards; the 60-minute files are about 635 MB (16-bit) and 1 GB (24-bit). The
# images (sparse, 8 GB each) go to $BENCH_IMAGE_DIR (default /var/tmp), are attached with direct
# I/O (so that a file dropped from the page cache is really read from the disk again), and are
# unmounted, detached and removed at the end.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build}"
jobs="${JOBS:-8}"
cpu_seconds="${CPU_SECONDS:-20}"
image_dir="${BENCH_IMAGE_DIR:-/var/tmp}"

options=()
places=()
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes|--runs) options+=("$1" "$2"); shift 2 ;;
    *) places+=("$1"); shift ;;
  esac
done
[ ${#places[@]} -gt 0 ] || places=("${TMPDIR:-/tmp}")

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONITREK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target sonitrek command_bench wave_view_bench >/dev/null

# ---------------------------------------------------------------------------------------------
# Loop images of the file systems that share blocks

images=()    # image files made here
loops=()     # loop devices attached here
mounts=()    # mount points made here
work=""
pid=""
socket="sonitrek-bench-$$"
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
  [ -n "$work" ] && rm -rf "$work"
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; rmdir "$m" 2>/dev/null || true; done
  for l in "${loops[@]}"; do losetup -d "$l" 2>/dev/null || true; done
  for i in "${images[@]}"; do rm -f "$i"; done
}
trap cleanup EXIT

image_places=()
for kind in xfs btrfs; do
  if [ "$(id -u)" -ne 0 ]; then
    echo "no $kind image: making one needs root" >&2
    continue
  fi
  if ! command -v "mkfs.$kind" >/dev/null 2>&1; then
    echo "no $kind image: mkfs.$kind is not installed (scripts/install-deps adds it)" >&2
    continue
  fi
  image="$(mktemp "$image_dir/sonitrek-bench-$kind-XXXXXX.img")"
  images+=("$image")
  truncate -s 8G "$image"
  loop="$(losetup -f --show --direct-io=on "$image" 2>/dev/null || true)"
  if [ -z "$loop" ]; then
    echo "no $kind image: no loop device could be attached" >&2
    continue
  fi
  loops+=("$loop")
  mkfs."$kind" -q -f "$loop" >/dev/null
  mount_point="$(mktemp -d "$image_dir/sonitrek-bench-$kind-mount-XXXXXX")"
  mount "$loop" "$mount_point"
  mounts+=("$mount_point")
  image_places+=("$mount_point")
done

echo "command: bench/run_all.sh ${options[*]} ${places[*]}"
echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo), $(uname -sr)"
first=1
for place in "${places[@]}" "${image_places[@]}"; do
  # sox is the same wherever its files are: its rows are made in the first directory only.
  sox_option=()
  [ $first -eq 1 ] || sox_option=(--no-sox)
  first=0
  "$build/command_bench" "${options[@]}" "${sox_option[@]}" "$place"
done

# ---------------------------------------------------------------------------------------------
# The waveform view on a 60-minute file: drawing the full screen, and keys while the index builds

echo
"$build/wave_view_bench" "${places[0]}"

# ---------------------------------------------------------------------------------------------
# CPU of the whole program in a terminal

work="$(mktemp -d "${TMPDIR:-/tmp}/sonitrek-cpu-XXXXXX")"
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
# The waveform view over a 120 x 40 terminal, playing from its cursor (opening it stops the play).
tmux -L "$socket" resize-window -t bench -x 120 -y 40
tmux -L "$socket" send-keys -t bench w
wait_for " Waveform: "
tmux -L "$socket" send-keys -t bench Space
wait_for "Playing  Cursor"
sleep 2
view_playing="$(cpu_percent "$cpu_seconds")"
screen | grep -qF "Playing  Cursor" || { echo "the view stopped playing" >&2; exit 1; }

echo
echo "Whole program in tmux (80 x 25), SDL disk driver, 44.1 kHz 16-bit stereo; CPU of one core over $cpu_seconds s:"
echo
echo "| state | CPU | target |"
echo "|---|---:|---|"
echo "| waiting for a key | $idle % | < 0.3 % |"
echo "| playing (position $start_position to $end_position) | $playing % | < 1 % |"
echo "| playing with the waveform view open (120 x 40) | $view_playing % | < 1.5 % |"
