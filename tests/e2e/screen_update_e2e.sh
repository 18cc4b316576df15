#!/usr/bin/env bash
# The terminal after many partial redraws shows what a whole redraw shows, colours included:
# - a stereo tone that fades out, played to its end (the counter, the level meter with its
#   colours and hold marks, and the strip's marker change on every tick);
# - Record armed with a steady input (the meter shows the input's level).
# Each time the screen is captured with its attributes, garbage is written to the terminal
# behind the program's back, the terminal is resized and back so that the program redraws it
# whole, and the capture after that must be the same as before.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

shot() { tmux capture-pane -t "$session" -p -e; }

# Waits until two captures 0.3 s apart are the same (nothing moves), then prints it.
steady_shot() {
  local before after
  before="$(shot)"
  for _ in $(seq 50); do
    sleep 0.3
    after="$(shot)"
    [ "$after" = "$before" ] && { printf '%s\n' "$after"; return 0; }
    before="$after"
  done
  fail "the screen never stopped changing"
}

# The screen as the partial redraws left it, against the same screen drawn whole.
expect_whole_redraw_same() {
  local partial garbled whole tty
  partial="$(steady_shot)"
  tty="$(tmux display-message -p -t "$session" '#{pane_tty}')"
  printf '\033[H\033[41;33mGARBAGE\033[2J\033[12;30HGARBAGE\033[m' > "$tty"
  for _ in $(seq 50); do
    garbled="$(shot)"
    [ "$garbled" != "$partial" ] && break
    sleep 0.1
  done
  [ "$garbled" != "$partial" ] || fail "the garbage written to the terminal did not show ($1)"
  tmux resize-window -t "$session" -x 90 -y 30
  sleep 0.5
  tmux resize-window -t "$session" -x 80 -y 25
  for _ in $(seq 50); do
    whole="$(shot)"
    [ "$whole" = "$partial" ] && return 0
    sleep 0.1
  done
  diff <(printf '%s\n' "$partial") <(printf '%s\n' "$whole") | cat -v | head -20 >&2 || true
  fail "after a whole redraw the screen differs from what partial redraws left ($1)"
}

home="$work/home"
mkdir -p "$home"
# Three seconds of a stereo tone at 44.1 kHz that fades out over its last two and a half.
sox -D -n -r 44100 -b 16 -c 2 "$home/fade.wav" synth 3 sine 440 sine 660 vol 0.5 fade 0 3 2.5
# The capture device for the armed Record: 20 s of a square wave at a quarter of full scale, in
# the format File > New gives after opening fade.wav (44.1 kHz, 16-bit stereo).
in="$work/audio-in.raw"
python3 -c "
import struct, sys
frame = lambda v: struct.pack('<hh', v, v)
open(sys.argv[1], 'wb').write(b''.join(frame(8192 if (i // 50) % 2 else -8192) for i in range(20 * 44100)))" "$in"

start_shell
send_keys "export SDL_DISKAUDIOFILEIN='$in'" Enter
start_program "'$home/fade.wav'"
wait_for " Korvane Sonitrek - fade.wav"

# Play to the end.
send_keys Right Right Enter
wait_for " Position: 1."
wait_for " Position: 2."
for _ in $(seq 50); do screen | grep -q "Level\|L █\|dB" || break; sleep 0.1; done
expect_whole_redraw_same "after the play"

# File > New, then Record armed: the input's level on the meter.
send_keys M-f
wait_for "║ Open "
send_keys n
wait_for " Duration: 0.00  sec"
send_keys Right Right Right Enter
for _ in $(seq 60); do screen | grep -q " dB" && break; sleep 0.05; done
screen | grep -q " dB" || fail "armed, the meter did not show"
expect_whole_redraw_same "Record armed"
send_keys Enter
for _ in $(seq 40); do screen | grep -q " dB" || break; sleep 0.05; done

# File > Exit ("Save changes?" answered no, should it come).
send_keys M-f
wait_for "║ Exit       ║"
send_keys x
for _ in $(seq 100); do screen | grep -qE "PROGRAM-EXIT=|Save changes\?" && break; sleep 0.1; done
screen | grep -qF "Save changes?" && send_keys Down Enter
wait_for "PROGRAM-EXIT="
expect_screen "PROGRAM-EXIT=0"
echo "screen update e2e: ok"
