#!/usr/bin/env bash
# Starting the program with a sound file: a WAV made by sox shows its name, duration, samples,
# size and format; a name that does not exist is reported with its full path.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }

# 2.5 s of a tone at 22050 Hz, 16 bits, stereo: 55125 frames, 44 + 55125 x 4 bytes.
sox -n -r 22050 -b 16 -c 2 "$run/take.wav" synth 2.5 sine 440
before="$(md5sum < "$run/take.wav")"
start_shell

start_program take.wav
wait_for " Korvane Sonitrek - take.wav"
expect_screen "Duration: 2.50  sec    # Samples: 55125    File Size: 220544 "
expect_screen "Sample Rate: 22050 Hz Stereo  16 bit"
screen | grep -qF "Korvane Technologies" && fail "the splash stayed up"
exit_program
[ "$(config_format)" = "22 56 00 00 10 00 01 00 01 00" ] || fail "format of the opened file not kept: $(config_format)"
[ -z "$(temp_names)" ] || fail "the temp directory holds: $(temp_names)"
[ "$(run_names)" = "take.wav" ] || fail "the start directory holds: $(run_names)"
[ "$(md5sum < "$run/take.wav")" = "$before" ] || fail "take.wav was changed"

# A relative name is the shell's: with another work directory stored, take.wav is still the
# file of the directory the program was started in, not the work directory's take.wav.
mkdir "$run/elsewhere"
sox -n -r 8000 -b 8 -c 1 "$run/elsewhere/take.wav" synth 1 sine 440
python3 - "$config" "$run/elsewhere/" <<'PY'
import sys
path, work = sys.argv[1], sys.argv[2].encode()
image = bytearray(open(path, "rb").read())
image[155:155 + 144] = work.ljust(144, b"\0")
open(path, "wb").write(bytes(image))
PY
start_program take.wav
wait_for " Korvane Sonitrek - take.wav"
expect_screen "Duration: 2.50  sec    # Samples: 55125    File Size: 220544 "
exit_program
rm -r "$run/elsewhere"

start_program nosuch.wav
wait_for " Cannot find $run/nosuch.wav "
send_keys Enter
wait_for " Korvane Sonitrek"
screen | grep -qF "Sonitrek -" && fail "the missing name is in the title"
expect_screen "Duration: 0.00  sec    # Samples: 0    File Size: 44 "
exit_program

echo "open e2e: ok"
