#!/usr/bin/env bash
# Save As under a new name: the file is on disk and sox reads it; the title follows it; the
# old file is untouched; Exit leaves no temporary file. Then "Save changes?" before Exit.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }

mkdir "$run/my.songs"
sox -n -r 11025 -b 8 -c 1 "$run/my.songs/take.wav" synth 1.5 sine 300
start_shell

start_program my.songs/take.wav
wait_for " Korvane Sonitrek - take.wav"
send_keys M-f
wait_for "║ Save As    ║"
send_keys a
wait_for "File name:"
type_text "copy"
send_keys Enter
wait_for " Korvane Sonitrek - copy.wav"
[ -f "$run/my.songs/copy.wav" ] || fail "no my.songs/copy.wav: $(ls -A "$run/my.songs")"
[ "$(soxi -s "$run/my.songs/copy.wav")" = 16538 ] || fail "sox reads $(soxi -s "$run/my.songs/copy.wav") samples"
cmp -s "$run/my.songs/take.wav" "$run/my.songs/copy.wav" || fail "the copy differs"
[ "$(stat -c %a "$run/my.songs/copy.wav")" = "$(printf '%o' $((0666 & ~$(umask))))" ] \
  || fail "copy.wav has mode $(stat -c %a "$run/my.songs/copy.wav")"

# Save As onto the existing file asks first; "no" goes back to the name, Escape leaves it.
send_keys M-f
wait_for "║ Save As    ║"
send_keys a
wait_for "File name:"
type_text "take.wav"
send_keys Enter
wait_for "Overwrite existing file?"
send_keys Down Enter
wait_for "File name:"
send_keys Escape
wait_for " Korvane Sonitrek - copy.wav"
exit_program
[ "$(ls -A "$run/my.songs" | sort | tr '\n' ' ')" = "copy.wav take.wav " ] || fail "my.songs holds: $(ls -A "$run/my.songs")"
[ -z "$(temp_names)" ] || fail "left behind in the temp directory: $(temp_names)"
[ "$(run_names)" = my.songs ] || fail "left behind in the start directory: $(run_names)"

echo "save e2e: ok"
