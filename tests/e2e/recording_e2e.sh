#!/usr/bin/env bash
# Recording in the real program, sound coming from SDL's disk input file: Record arms, Play
# records into a new file in the temp directory that becomes the working file, Stop ends it
# with the position back at 0 and the status panel showing what was recorded; the recording
# plays back as it was captured, and Exit asks to save it.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }
in="$work/audio-in.raw"
out="$work/audio-out.raw"

# 20 s of 8-bit mono samples for the capture device; none is 0x80, the device's silence.
python3 -c "
import sys
open(sys.argv[1], 'wb').write(bytes(1 + (i * 5) % 127 for i in range(20 * 11025)))" "$in"

counter() { screen | sed -n 's/.* Position: \([0-9. ]*[0-9]\).*/\1/p' | head -1; }
duration() { screen | sed -n 's/.* Duration: \([0-9]*\.[0-9]*\) .*/\1/p' | head -1; }
out_size() { stat -c %s "$out" 2>/dev/null || echo 0; }
recorded_files() { temp_names; }

start_shell
send_keys "export SDL_DISKAUDIOFILEIN='$in'" Enter
start_program
wait_for " Korvane Sonitrek"
expect_screen "Sample Rate: 11025 Hz Mono  8 bit"
before="$(recorded_files)"

# Record arms (the working file is unchanged, so nothing is asked); Play starts recording.
# The transport bar names the state: Stopped, Armed, Recording.
expect_screen "│  Stopped   "
send_keys Right Right Right Enter
sleep 0.3
screen | grep -qF "Save changes?" && fail "asked to save an unchanged file"
wait_for "│  Armed   "
send_keys Left Enter
wait_for "│  Recording   "
moved=""
for _ in $(seq 40); do
  case "$(counter)" in 0.00|"0. 0"|"") sleep 0.05 ;; *) moved=yes; break ;; esac
done
[ -n "$moved" ] || fail "the counter did not run while recording"
# The take's length and size on screen grow while it runs, and so does the strip (the input's
# samples reach within 0.1 dB of full scale: full blocks).
strip_blocks() { screen | sed -n 10p | cut -c8-67 | grep -o "█" | wc -l; }
size() { screen | sed -n 's/.*File Size: \([0-9]*\) .*/\1/p' | head -1; }
sleep 0.5
first="$(duration)" first_size="$(size)" first_blocks="$(strip_blocks)"
sleep 1
second="$(duration)" second_size="$(size)" second_blocks="$(strip_blocks)"
python3 -c "import sys; a, b = map(float, sys.argv[1:3]); sys.exit(0 if b >= a + 0.5 else 1)" "${first:-x}" "${second:-x}" ||
  fail "the take's duration did not grow on screen: $first then $second"
[ "${second_size:-0}" -gt "${first_size:-0}" ] || fail "the take's size did not grow on screen: $first_size then $second_size"
[ "$second_blocks" -gt "$first_blocks" ] && [ "$first_blocks" -gt 0 ] ||
  fail "the strip did not grow with the take: $first_blocks then $second_blocks blocks"

# Stop: the position returns to 0 and the panel shows the recording.
send_keys Right Right Enter
for _ in $(seq 100); do
  case "$(duration)" in 0.00|"") sleep 0.1 ;; *) break ;; esac
done
case "$(duration)" in 0.00|"") fail "the panel does not show the recording" ;; esac
[ "$(counter)" = "0.00" ] || fail "the position did not return to 0 after Stop: $(counter)"
new="$(comm -13 <(echo "$before") <(recorded_files) | head -1)"
[ -n "$new" ] || fail "no recording in the temp directory"
samples="$(screen | sed -n 's/.*# Samples: \([0-9]*\).*/\1/p' | head -1)"

# The file is a complete 8-bit mono WAV holding the first samples the device captured.
python3 - "$temp/$new" "$in" "$samples" <<'PY' || fail "the recording does not hold what was captured"
import struct, sys
data = open(sys.argv[1], "rb").read()
captured = open(sys.argv[2], "rb").read()
assert data[:4] == b"RIFF" and data[8:16] == b"WAVEfmt ", "not a WAV file"
assert struct.unpack("<I", data[4:8])[0] == len(data) - 8, "RIFF size"
assert struct.unpack("<HHI", data[20:28]) == (1, 1, 11025), "format"
assert data[36:40] == b"data" and struct.unpack("<I", data[40:44])[0] == len(data) - 44, "data size"
samples = data[44:]
assert len(samples) == int(sys.argv[3]), "panel shows %s samples, file holds %d" % (sys.argv[3], len(samples))
assert samples == captured[:len(samples)], "samples differ from the captured ones"
PY

# Play it back: the device receives the recorded samples.
send_keys Left Left Enter
last=-1
for _ in $(seq 100); do
  sleep 0.3
  now="$(out_size)"
  [ "$now" = "$last" ] && [ "$now" != 0 ] && break
  last="$now"
done
python3 - "$out" "$temp/$new" <<'PY' || fail "the recording did not play back as recorded"
import sys
sound = open(sys.argv[1], "rb").read().strip(b"\x80")
sys.exit(0 if sound == open(sys.argv[2], "rb").read()[44:] else 1)
PY

# Exit asks to save the recording; "no" drops it and the temp file goes with the program.
exit_program_without_saving
[ -e "$temp/$new" ] && fail "the unsaved recording was left in the temp directory"
echo "recording e2e: ok"
