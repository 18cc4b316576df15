#!/usr/bin/env bash
# The terminal closed while the program runs, 21 times at random moments from its start on,
# three ways in turn: a terminal that runs the program itself closed (the tmux server ended
# while the program is its pane's command: the program gets the terminal's hang-up and
# tmux's), a terminal with a shell closed (the shell gets the hang-up and sends its job
# another), and hang-ups sent one after another, without a pause, until the program is gone
# (so that some arrive while it shuts down, wherever that takes it). Each time the
# configuration is the whole file, the old one or the new one byte for byte (the new one names
# the start directory as the work directory, because the stored one is gone), and the idle
# run leaves nothing in the temp directory or the start directory: its run file and working
# file are removed as at File > Exit.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

# The configuration before each run: the temp directory, a work directory that no longer
# exists, 22050 Hz 16-bit stereo WAV, reserved bytes that must come back as they are.
mkdir -p "$temp" "$(dirname "$config")"
python3 - "$work/old.cfg" "$work/new.cfg" "$temp/" "$work/gone/" "$run/" <<'PY'
import struct, sys
old_path, new_path, temp, gone, run = sys.argv[1:]
def image(work):
    b = bytearray(317)
    b[0:2] = b"\x5a\xa5"
    b[3] = 1  # Auto Rewind
    b[11:11 + len(temp)] = temp.encode()
    b[155:155 + len(work)] = work.encode()
    b[299:309] = struct.pack("<Ihhh", 22050, 16, 1, 1)
    return bytes(b)
open(old_path, "wb").write(image(gone))
open(new_path, "wb").write(image(run))
PY

wait_gone() {
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done
  fail "round $2: process $1 is still running"
}

# A tmux session whose pane runs the program itself from run/.
start_program_pane() {
  tmux kill-session -t "$session" 2>/dev/null || true
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$run" -e LANG=C.UTF-8 -e HOME="$work/home" \
    -e XDG_CONFIG_HOME="$work/config" -e XDG_CACHE_HOME="$work/cache" -e SDL_AUDIODRIVER=dummy "$bin/sonitrek"
}

old=0
new=0
for round in $(seq 21); do
  cp "$work/old.cfg" "$config"
  case $((round % 3)) in
    1) how="the program's terminal closed"; start_program_pane ;;
    2) how="the shell's terminal closed"; start_shell; start_program ;;
    0) how="hang-ups in a row"; start_shell; start_program ;;
  esac
  pid=""
  for _ in $(seq 400); do pid="$(program_pid)"; [ -n "$pid" ] && break; sleep 0.005; done
  [ -n "$pid" ] || fail "round $round: the program did not start"
  # A moment from the program's first instant to well after the splash has gone.
  delay="$(printf '0.%03d' $((RANDOM % 1000)))"
  (( RANDOM % 2 )) && delay="1${delay#0}"
  sleep "$delay"
  if [ "$how" = "hang-ups in a row" ]; then
    while kill -HUP "$pid" 2>/dev/null; do :; done
  else
    end_server
  fi
  wait_gone "$pid" "$round"
  what="round $round ($how after $delay s)"
  if cmp -s "$config" "$work/new.cfg"; then
    new=$((new + 1))
  elif cmp -s "$config" "$work/old.cfg"; then
    old=$((old + 1))
  else
    fail "$what: the configuration is neither the old nor the new file ($(stat -c %s "$config") bytes)"
  fi
  [ -z "$(temp_names)" ] || fail "$what: the temp directory holds $(temp_names)"
  [ -z "$(run_names)" ] || fail "$what: the start directory holds $(run_names)"
  [ "$(ls -A "$(dirname "$config")")" = dstk.cfg ] ||
    fail "$what: the configuration's directory holds $(ls -A "$(dirname "$config")")"
done
(( new > 0 )) || fail "no run got as far as writing the configuration"

echo "hangup e2e: ok (the new configuration after $new runs, the old one after $old)"
