#!/usr/bin/env bash
# The waveform view in the real program, on a 120 x 40 terminal (xterm-256color, the mouse in
# its SGR encoding) and an 80 x 24 one (screen-256color, the mouse in the X10 encoding): W opens
# it over the whole terminal, + and - zoom, Space plays from the cursor and the device gets the
# file's frames from the cursor's frame on (SDL's disk driver), Shift+Right and a mouse drag
# select, and a Cut from the view's Edit menu leaves the working file exactly as the same Cut
# made with the range typed in seconds; Enter goes back with the selection in the range form.
# In a locale that is not UTF-8 the view's columns are ASCII.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
out="$work/audio-out.raw"

# 4.8 s of 8-bit mono at 8000 Hz: 38400 frames, 120 x 320 and 80 x 480, so a column is a
# whole number of hundredths at both widths. No sample is 0x80, the device's silence.
python3 - "$run/take.wav" "$work/take.raw" <<'PY'
import struct, sys
samples = bytes(1 + (i * 7) % 127 for i in range(38400))
header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + struct.pack(
    "<IHHIIHH", 16, 1, 1, 8000, 8000, 1, 8) + b"data" + struct.pack("<I", len(samples))
open(sys.argv[1], "wb").write(header + samples)
open(sys.argv[2], "wb").write(samples)
PY

# The device got silence, then exactly the file's frames from $1 to the end, then silence.
delivered_from() {
  python3 - "$out" "$work/take.raw" "$1" <<'PY'
import sys
got = open(sys.argv[1], "rb").read().strip(b"\x80")
want = open(sys.argv[2], "rb").read()[int(sys.argv[3]):]
if got != want:
    sys.exit("device got %d bytes of sound, wanted %d from frame %s" % (len(got), len(want), sys.argv[3]))
PY
}
out_size() { stat -c %s "$out" 2>/dev/null || echo 0; }
wait_quiet() {
  local last=-1 now same=0
  for _ in $(seq 100); do
    now="$(out_size)"
    if [ "$now" = "$last" ] && [ "$now" != 0 ]; then
      same=$((same + 1))
      [ "$same" -ge 2 ] && return 0
    else
      same=0
    fi
    last="$now"
    sleep 0.3
  done
  fail "the device output never stopped growing"
}
# The working file just made by an edit: the newest working copy in the temp directory.
working_sum() { md5sum < "$(ls -t "$temp"/stk* | head -1)"; }
press() { local k n="$2"; for ((k = 0; k < n; k++)); do send_keys "$1"; done; }
# A press and a release of the first button at 0-based terminal cells, in SGR or X10 bytes.
drag() {
  local encoding="$1" row="$2" from="$3" to="$4"
  if [ "$encoding" = sgr ]; then
    send_keys -l $'\e'"[<0;$((from + 1));$((row + 1))M"
    send_keys -l $'\e'"[<0;$((to + 1));$((row + 1))m"
  else
    send_keys -H 1b 5b 4d 20 "$(printf %x $((from + 33)))" "$(printf %x $((row + 33)))"
    send_keys -H 1b 5b 4d 23 "$(printf %x $((to + 33)))" "$(printf %x $((row + 33)))"
  fi
}

run_at() {
  local cols="$1" rows="$2" term="$3" mouse="$4"
  local per=$((38400 / cols))
  # 0.48 s and 1.44 s are whole columns: 3840 / per and 11520 / per.
  local startCol=$((3840 / per)) endCol=$((11520 / per))
  start_shell "$cols" "$rows"
  send_keys "export TERM=$term" Enter
  rm -f "$out"
  start_program take.wav
  wait_for " Korvane Sonitrek - take.wav"
  send_keys w
  wait_for " Waveform: "
  wait_for "($per samples)"
  [ "$(screen | wc -l)" -ge "$rows" ] || fail "$term: the view does not fill $rows rows"
  screen | tail -1 | grep -qF "F1 Help" || fail "$term: no key hints on the last row"
  screen | sed -n "$((rows - 2))p" | grep -qF "Stopped  Cursor 0:00.00 = sample 0" || fail "$term: no cursor on the status row"

  # Zoom in and back out around the cursor.
  send_keys +
  wait_for "($((per / 2)) samples)"
  send_keys -
  wait_for "($per samples)"

  # Play from the cursor at column 10: the device gets frames from 10 x per on.
  press Right 10
  wait_for "sample $((10 * per))"
  send_keys Space
  wait_for "Playing  Cursor"
  wait_quiet
  wait_for "Stopped  Cursor"
  delivered_from $((10 * per)) || fail "$term: play from the cursor delivered other frames"

  # Shift+Right selects 0.48..1.44 s; Cut from the view's Edit menu.
  send_keys Home
  press Right "$startCol"
  press S-Right $((endCol - startCol))
  wait_for "samples 3840-11520, length 0:00.96 = 7680 samples"
  # Enter goes back with the selection in the range form; W comes back to the same view.
  send_keys Enter
  wait_for "Start range: 0.48"
  wait_for "End range:   1.44"
  send_keys w
  wait_for "samples 3840-11520, length 0:00.96 = 7680 samples"
  send_keys M-e
  wait_for "║ Cut "
  send_keys t
  wait_for "0:03.84, 8000 Hz, 8-bit mono"
  local byKeys
  byKeys="$(working_sum)"
  # Undo, and the same range by a mouse drag over its columns.
  send_keys M-e
  wait_for "║ Undo "
  send_keys u
  wait_for "0:04.80, 8000 Hz, 8-bit mono"
  # The Cut's shorter file took the zoom in to its whole length; - shows the whole file again.
  send_keys -
  wait_for "($per samples)"
  drag "$mouse" 10 "$startCol" $((endCol - 1))
  wait_for "samples 3840-11520, length 0:00.96 = 7680 samples"
  send_keys M-e
  wait_for "║ Cut "
  send_keys t
  wait_for "0:03.84, 8000 Hz, 8-bit mono"
  [ "$(working_sum)" = "$byKeys" ] || fail "$term: the Cut of a dragged selection differs from the one selected by keys"
  send_keys M-e
  wait_for "║ Undo "
  send_keys u
  wait_for "0:04.80, 8000 Hz, 8-bit mono"
  # The same Cut on the main screen with the range typed in seconds.
  send_keys Escape
  wait_for "Start range:"
  type_range 0.48 1.44
  send_keys M-e
  wait_for "║ Cut "
  send_keys t
  wait_for "# Samples: 30720"
  [ "$(working_sum)" = "$byKeys" ] || fail "$term: the Cut from the view differs from the Cut of the typed seconds"
  exit_program_without_saving
  expect_left take.wav "the run at $cols x $rows"
}

run_at 120 40 xterm-256color sgr
run_at 80 24 screen-256color x10

# A locale that is not UTF-8: ASCII columns, and nothing but ASCII on the screen.
start_shell 100 30
send_keys "export TERM=xterm LC_ALL=C" Enter
start_program take.wav
wait_for "Sonitrek - take.wav"
send_keys w
wait_for " Waveform: "
wait_for "(384 samples)"
screen | grep -q '#' || fail "LC_ALL=C: no ASCII columns"
! screen | grep -qP '[^\x00-\x7F]' || fail "LC_ALL=C: the view shows characters outside ASCII"
send_keys Escape
wait_for "Start range:"
send_keys M-f
wait_for " Exit "
send_keys x
wait_for "PROGRAM-EXIT=0"

# A 46-minute file (123,456,789 frames of 8-bit mono at 44100 Hz, sparse) at 80 x 24: with
# nine-digit sample numbers every figure still stands whole on the terminal.
python3 - "$run/long.wav" <<'PY'
import struct, sys
frames = 123456789
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + frames) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 44100, 44100, 1, 8) + b"data" + struct.pack("<I", frames))
    f.truncate(44 + frames)
PY
start_shell 80 24
send_keys "export TERM=tmux-256color" Enter
start_program long.wav
wait_for "Sonitrek - long.wav"
send_keys w
wait_for " Waveform: "
send_keys End m Left
wait_for "-123456789, length"
rows="$(screen | tail -3)"
cursor="$(sed -n 1p <<<"$rows" | sed -n 's/.*= sample \([0-9]*\).*/\1/p')"
echo "$rows" | sed -n 2p | grep -qE "= ${cursor}-123456789, length [0-9:.]+ = [0-9]+ *\$" ||
  fail "long file: the selection row is not whole: $(echo "$rows" | sed -n 2p)"
echo "$rows" | sed -n 3p | grep -qE "^ Zoom [0-9.]+ s/column \([0-9]+ samples\) *\$" ||
  fail "long file: the zoom is not whole: $(echo "$rows" | sed -n 3p)"
send_keys Escape
wait_for "Start range:"
exit_program
rm -f "$run/long.wav"

echo "wave view e2e: ok"
