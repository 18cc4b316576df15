#!/usr/bin/env bash
# The transport bar in the real program, sound going to SDL's disk output file: Play delivers
# the file's samples while the counter runs and lands at 0 (Auto Rewind) or at the end; Play
# Range plays exactly the range typed in the range form; Stop halts the sound at once.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }
out="$work/audio-out.raw"

# 2 s of 8-bit mono at 11025 Hz (22050 frames); no sample is 0x80, the device's silence.
python3 - "$run/tone.wav" "$work/tone.raw" <<'PY'
import struct, sys
samples = bytes(1 + (i * 7) % 127 for i in range(22050))
header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + struct.pack(
    "<IHHIIHH", 16, 1, 1, 11025, 11025, 1, 8) + b"data" + struct.pack("<I", len(samples))
open(sys.argv[1], "wb").write(header + samples)
open(sys.argv[2], "wb").write(samples)
PY

# True when the device received silence, then exactly frames first..end of the file, then
# silence only.
delivered() {
  python3 - "$out" "$work/tone.raw" "$1" "$2" <<'PY'
import sys
out = open(sys.argv[1], "rb").read()
want = open(sys.argv[2], "rb").read()[int(sys.argv[3]):int(sys.argv[4])]
sound = out.strip(b"\x80")
if sound != want:
    sys.exit("device got %d bytes of sound, wanted %d (first difference at %s)" % (
        len(sound), len(want), next((i for i, (a, b) in enumerate(zip(sound, want)) if a != b), "end")))
PY
}

# The counter beside " Position: " in the status panel.
counter() { screen | sed -n 's/.* Position: \([0-9. ]*[0-9]\).*/\1/p' | head -1; }
out_size() { stat -c %s "$out" 2>/dev/null || echo 0; }

# Waits up to 10 s for the counter to show the text.
wait_counter() {
  for _ in $(seq 100); do
    [ "$(counter)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the counter never showed $1 (it shows $(counter))"
}

# Waits until the device output has stopped growing (the transfer is over): the same size
# three times 0.3 s apart.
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

start_shell
start_program tone.wav
wait_for " Korvane Sonitrek - tone.wav"
expect_screen "# Samples: 22050"

# 1. Play from the start (the cursor starts on Rewind; Play is two buttons on). Auto Rewind is
# on in a new configuration, so the end brings the counter back to 0.00.
send_keys Right Right Enter
moved=""
for _ in $(seq 40); do
  c="$(counter)"
  case "$c" in 0.00|0.|"0. 0"|"") ;; *) moved="$c"; break ;; esac
  sleep 0.05
done
[ -n "$moved" ] || fail "the counter did not move while playing"
wait_quiet
wait_counter "0.00"
delivered 0 22050 || fail "Play did not deliver the file's samples"

# 2. Play Range over 0.50 .. 1.00 s typed in the range form: frames 5512 to 11025.
send_keys Tab
type_text "0.50"
send_keys Down
type_text "1.00"
send_keys BTab End Enter
wait_quiet
delivered 5512 11025 || fail "Play Range did not deliver exactly the typed range"
expect_screen "Start range: 0.50"
expect_screen "End range:   1.00"

# 3. Auto Rewind off: a play now ends at the last frame but 10 (22040 frames: 2.00).
send_keys M-o
wait_for "Auto Rewind"
send_keys r
wait_for " Korvane Sonitrek - tone.wav"
send_keys Home Right Right Enter
wait_counter "2.00"  # the estimate reaches the end a moment before the device does
wait_quiet
delivered 0 22050 || fail "the second Play did not deliver the file's samples"

# 4. Stop halts at once: ten Rewinds of 0.2 s bring the position back to the start; play, stop
# after a moment; then neither the device output nor the counter moves on.
send_keys Home
for _ in $(seq 10); do send_keys Enter; done
wait_counter "0.00"
send_keys Right Right Enter
sleep 0.7
send_keys Right Right Enter
sleep 0.3
stopped_at="$(counter)"
size="$(out_size)"
sleep 1
[ "$(out_size)" = "$size" ] || fail "the device went on receiving sound after Stop"
[ "$(counter)" = "$stopped_at" ] || fail "the counter went on after Stop: $stopped_at, then $(counter)"
case "$stopped_at" in 0.00|2.00) fail "Stop did not stop in the middle: $stopped_at" ;; esac
python3 - "$out" <<'PY' || fail "Stop did not cut the sound short"
import sys
sound = open(sys.argv[1], "rb").read().strip(b"\x80")
sys.exit(0 if 0 < len(sound) < 22050 else 1)
PY

exit_program
echo "transport e2e: ok"
