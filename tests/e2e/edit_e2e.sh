#!/usr/bin/env bash
# Editing in the real program: a range typed in the range form, Edit > Cut shortens the file
# and fills the clipboard, Edit > Undo brings the old length back and frees the cut copy while
# the program waits for a key; the user's file is never touched, and Exit, with the file back as
# it is on disk, asks nothing and leaves nothing behind but the file itself.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }

# 2 s at 11025 Hz, 8 bits, mono: 22050 frames, 44 + 22050 bytes.
sox -n -r 11025 -b 8 -c 1 "$run/take.wav" synth 2 sine 440
before="$(md5sum < "$run/take.wav")"
start_shell
start_program take.wav
wait_for " Korvane Sonitrek - take.wav"
expect_screen "Duration: 2.00  sec    # Samples: 22050    File Size: 22094 "

# The range form: start 0.50 s (frame 5512), end 1.50 s (frame 16537).
type_range 0.50 1.50

# Edit > Cut: 11025 frames go to the clipboard, 11025 stay, and the selection is empty at 0.50.
# The odd data is followed by its pad byte: 44 + 11025 + 1 bytes.
send_keys M-e
wait_for "║ Cut "
send_keys t
wait_for "Duration: 1.00  sec    # Samples: 11025    File Size: 11070 "
expect_screen "Start range: 0.50"
expect_screen "End range:   0.50"
[ "$(stat -c %s "$temp/~STKCLIP.TMP")" = "$((42 + 11025))" ] || fail "the clipboard does not hold the cut frames"
[ "$(md5sum < "$run/take.wav")" = "$before" ] || fail "Cut changed take.wav itself"

# Edit > Undo: the file before the cut is back.
send_keys M-e
wait_for "║ Undo "
send_keys u
wait_for "Duration: 2.00  sec    # Samples: 22050    File Size: 22094 "

# The cut copy has left the working/undo pair: its name is gone at once, and the program frees
# its data while it waits for the next key, so no deleted file stays open.
# (Besides them the directory holds only this run's own run file.)
[ "$(temp_names_while_running)" = '~STKCLIP.TMP' ] || fail "the temp directory holds: $(temp_names)"
[ "$(run_names)" = take.wav ] || fail "the start directory holds: $(run_names)"
pid="$(pgrep -f -- "$bin/sonitrek" | head -1)"
[ -n "$pid" ] || fail "the program's process was not found"
# Working copies are named stk...; the run's own locked run file (.stk...) is held on purpose.
held_copies() { find "/proc/$pid/fd" -lname "$temp/stk*(deleted)" -printf "%l " 2>/dev/null; }
for _ in $(seq 50); do
  [ -z "$(held_copies)" ] && break
  sleep 0.1
done
[ -z "$(held_copies)" ] || fail "the program still holds deleted copies open: $(held_copies)"

# Exit: Undo brought back the file as it is on disk, so nothing is asked, nothing is saved and no
# temporary file stays.
exit_program
[ -z "$(temp_names)" ] || fail "the temp directory holds: $(temp_names)"
[ "$(run_names)" = "take.wav" ] || fail "the start directory holds: $(run_names)"
[ "$(md5sum < "$run/take.wav")" = "$before" ] || fail "take.wav was changed"

echo "edit e2e: ok"
