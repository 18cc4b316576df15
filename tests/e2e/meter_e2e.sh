#!/usr/bin/env bash
# The level meter and the overview strip in the real program, with SDL's disk audio driver:
# playing a file whose first second is a -20 dBFS tone shows about -20 dB; arming Record shows
# the input's level and writes nothing; recording a full-scale square wave lights the clip mark.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }
in="$work/audio-in.raw"

# The reading of the meter's mono row ("Level ... -20.0 dB"); empty when it is not shown.
meter_db() { screen | sed -n 's/.*Level .* \(-*[0-9inf.]*\) dB.*/\1/p' | head -1; }
strip_row() { screen | sed -n 10p; }
recorded_files() { temp_names; }

# One second of a 440 Hz tone at a tenth of full scale (-20 dBFS), then two of silence.
home="$work/home"
mkdir -p "$home"
sox -D -n -r 11025 -b 16 -c 1 "$home/tone.wav" synth 1 sine 440 vol 0.1
sox -D -n -r 11025 -b 16 -c 1 "$home/quiet.wav" trim 0 2
sox "$home/tone.wav" "$home/quiet.wav" "$home/take.wav"

# The capture device, in the recording format (File > New and Record follow the open file's
# format: 11025 Hz, 16-bit mono): 4 s of a square wave at a quarter of full scale (+-8192,
# -12 dBFS), then 20 s of one at full scale (32767 and -32768).
python3 -c "
import struct, sys
quiet = b''.join(struct.pack('<h', 8192 if (i // 25) % 2 else -8192) for i in range(4 * 11025))
loud = b''.join(struct.pack('<h', 32767 if (i // 25) % 2 else -32768) for i in range(20 * 11025))
open(sys.argv[1], 'wb').write(quiet + loud)" "$in"

start_shell
send_keys "export SDL_DISKAUDIOFILEIN='$in'" Enter
start_program "'$home/take.wav'"
wait_for " Korvane Sonitrek - take.wav"
# The strip (screen columns 7 to 66 between its time labels): the tone's third of the file in
# blocks, the rest empty, the marker at the start keeping its block in a colour of its own (a
# red background); the labels name the file's start and end.
for _ in $(seq 50); do strip_row | grep -q "▅" && break; sleep 0.1; done
python3 - "$(strip_row)" "$(tmux capture-pane -t "$session" -p -e | sed -n 10p)" <<'PY' || fail "the strip does not show a loud third and a silent rest"
import re, sys
row = sys.argv[1]
strip = row[7:67]
assert row[2:6] == "0.00" and row[68:76].rstrip() == "3.00", row
assert all(c == "▅" for c in strip[0:19]), strip  # -20 dBFS: 40 / 60 x 8 = 5.3, so 5 eighths
assert all(c == " " for c in strip[21:]), strip
# The background of each cell, from the escape sequences tmux writes for the row.
backgrounds, background = [], 49
for part in re.split(r"(\x1b\[[0-9;]*m)", sys.argv[2]):
    if part.startswith("\x1b["):
        for code in (part[2:-1] or "0").split(";"):
            code = int(code or 0)
            if code == 0 or code == 49: background = 49
            elif 40 <= code <= 47 or 100 <= code <= 107: background = code
    else:
        backgrounds += [background] * len(part)
assert backgrounds[7] == 41, backgrounds[5:10]   # the marker's column, red
assert backgrounds[8] == 44, backgrounds[5:10]   # its neighbour on the panel's blue
PY

# Play: the meter reads the tone.
send_keys Right Right Enter
reading=""
for _ in $(seq 60); do
  reading="$(meter_db)"
  case "$reading" in -1[0-9].*|-2[0-9].*) break ;; esac
  sleep 0.05
done
python3 -c "import sys; sys.exit(0 if abs(float(sys.argv[1]) + 20) <= 1 else 1)" "${reading:-x}" 2>/dev/null ||
  fail "the meter read '$reading' dB for a -20 dBFS tone"
screen | grep -qF "CLIP" && fail "a -20 dBFS tone lit the clip mark"
# The end of the play: the meter goes, the shading comes back.
for _ in $(seq 100); do [ -z "$(meter_db)" ] && break; sleep 0.1; done
[ -z "$(meter_db)" ] || fail "the meter stayed after the play ended"

# File > New, so that Record asks nothing; then Record arms: the input's level shows, no file
# is written.
send_keys M-f
wait_for "║ Open "
send_keys n
wait_for " Duration: 0.00  sec"
before="$(recorded_files)"
send_keys Right Right Right Enter
for _ in $(seq 40); do case "$(meter_db)" in -1[0-9].*) break ;; esac; sleep 0.05; done
case "$(meter_db)" in -12.*|-11.*) ;; *) fail "armed, the meter read '$(meter_db)' for a -12 dBFS input" ;; esac
screen | grep -qF "CLIP" && fail "the clip mark lit for a -12 dBFS input"
sleep 0.5
[ "$(recorded_files)" = "$before" ] || fail "arming Record wrote a file: $(recorded_files)"
# Record again disarms: the meter goes.
send_keys Enter
for _ in $(seq 40); do [ -z "$(meter_db)" ] && break; sleep 0.05; done
[ -z "$(meter_db)" ] || fail "the meter stayed after disarming"

# Arm and record at once: after 4 s the input turns to a full-scale square wave.
send_keys Enter Left Enter
wait_for "│  Recording   "
for _ in $(seq 150); do screen | grep -qF " CLIP" && break; sleep 0.1; done
screen | grep -F "Level" | grep -qF " CLIP" || fail "recording a full-scale square wave did not light the clip mark"
case "$(meter_db)" in 0.0|-0.0) ;; *) fail "a full-scale input read '$(meter_db)' dB" ;; esac
send_keys Right Right Enter
for _ in $(seq 100); do [ -z "$(meter_db)" ] && break; sleep 0.1; done
[ -z "$(meter_db)" ] || fail "the meter stayed after Stop"
screen | grep -qF "CLIP" && fail "the clip mark stayed after Stop"

exit_program_without_saving
echo "meter e2e: ok"
