#!/usr/bin/env bash
# Files from other programs in the real program: a 24-bit stereo WAV made by sox is offered as a
# converted copy and shown with its own figures; the first Save of the copy asks for a name and
# the user's file stays byte for byte as it was; a file that is no sound at all is called
# corrupt at once.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }

# 3 s at 48000 Hz, 24 bits, stereo: 144000 frames.
sox -n -r 48000 -b 24 -c 2 "$run/take.wav" synth 3 sine 440
before="$(md5sum < "$run/take.wav")"
start_shell

start_program take.wav
wait_for "This file is in a format that Sonitrek does not edit."
expect_screen "Do you want to convert a copy of it?"
expect_screen " yes (convert a copy)            "
expect_screen " cancel (do NOT load this file)  "
send_keys Enter
wait_for " Korvane Sonitrek - take.wav"
expect_screen "Duration: 3.00  sec    # Samples: 144000"
expect_screen "Sample Rate: 48000 Hz Stereo  16 bit"
screen | grep -qF "Corrupt file" && fail "the copy was called corrupt"

# File > Save: the copy holds less than take.wav, so the name is asked for first.
send_keys M-f
wait_for "║ Save       ║"
send_keys s
wait_for "File name:"
expect_screen "take."
send_keys Escape
wait_for " Korvane Sonitrek - take.wav"
[ "$(md5sum < "$run/take.wav")" = "$before" ] || fail "take.wav was changed by Save"
# Taking the name offered: replacing the original asks first; "no" goes back to the name.
send_keys M-f
wait_for "║ Save       ║"
send_keys s
wait_for "File name:"
send_keys Enter
wait_for "Overwrite existing file?"
send_keys Down Enter
wait_for "File name:"
send_keys Escape
wait_for " Korvane Sonitrek - take.wav"
[ "$(md5sum < "$run/take.wav")" = "$before" ] || fail "take.wav was replaced without a yes"
exit_program_without_saving
[ "$(md5sum < "$run/take.wav")" = "$before" ] || fail "take.wav was changed"
[ -z "$(temp_names)" ] || fail "the temp directory holds: $(temp_names)"
[ "$(run_names)" = "take.wav" ] || fail "the start directory holds: $(run_names)"

# Not a sound file: no conversion is offered, nothing is loaded, nothing is named.
printf 'these are my notes\n' > "$run/notes.wav"
start_program notes.wav
wait_for "Corrupt file - cannot open"
screen | grep -qF "convert" && fail "a conversion was offered for a text file"
send_keys Enter
wait_for " Korvane Sonitrek"
screen | grep -qF "Sonitrek -" && fail "the file that failed to open is in the title"
exit_program
[ "$(cat "$run/notes.wav")" = "these are my notes" ] || fail "notes.wav was changed"

echo "import e2e: ok"
