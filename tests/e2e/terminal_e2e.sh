#!/usr/bin/env bash
# Terminal conventions in the real program, in tmux with TERM=xterm-256color (not the terminal
# tmux emulates, as over SSH) and with TERM=tmux-256color:
# - Home and End in every encoding move along the transport bar; an unknown sequence changes
#   nothing; End in Save As goes to the end of the name and does not cancel;
# - the terminal cursor stands on the focused button, menu title or item;
# - questions are answered by letter; Save As of take.wav offers and writes take.wav;
# - a terminal that cannot place the cursor (TERM=dumb) is refused with exit code 255.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }

cursor() { tmux display -p -t "$session" '#{cursor_x},#{cursor_y}'; }

# Waits up to 5 s for the cursor to stand at "x,y".
wait_cursor() {
  for _ in $(seq 50); do
    [ "$(cursor)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the cursor stands at $(cursor), not at $1 ($2)"
}

# Edit > Cut of a range typed in seconds (from the transport bar).
cut_range() {
  type_range "$1" "$2"
  send_keys M-e
  wait_for "║ Cut "
  send_keys t
}

# Raw bytes as a terminal sends them, e.g. raw 1b 5b 34 7e.
raw() { tmux send-keys -t "$session" -H "$@"; }

# Screen places (column,row) of the transport buttons' first characters: the bar's text
# starts at row 11, column 4; the buttons are on its row 1.
rewind="7,12" fast_forward="21,12" play_range="67,12"
# Menu titles on the bar at row 3 (text from column 4), and the Edit pull-down's first items.
file_title="11,3" edit_title="27,3" undo_item="27,5" cut_item="27,6"
# The range form's start field (text from row 18, column 23).
start_field="39,18"
# The Save As name field: 27 positions from row 3, column 12; End puts the cursor after the
# name, or on the last position when the name is longer than the field.
name="$run/take.wav"
name_start="12,3" name_end="$((12 + (${#name} < 26 ? ${#name} : 26))),3"

sox -n -r 11025 -b 8 -c 1 "$run/take.wav" synth 2 sine 440
start_shell

for term in xterm-256color tmux-256color; do
  send_keys "export TERM=$term" Enter
  start_program take.wav
  wait_for " Korvane Sonitrek - take.wav"
  wait_cursor "$rewind" "$term: the first transport button at start"

  # Home and End as tmux sends them, and every other encoding of End, sent raw.
  send_keys End
  wait_cursor "$play_range" "$term: End"
  send_keys Home
  wait_cursor "$rewind" "$term: Home"
  for end in "1b 5b 46" "1b 4f 46" "1b 5b 34 7e" "1b 5b 38 7e"; do
    raw $end
    wait_cursor "$play_range" "$term: End as $end"
    raw 1b 5b 31 7e  # Home as ESC [ 1 ~
    wait_cursor "$rewind" "$term: Home after $end"
  done
  send_keys Right
  wait_cursor "$fast_forward" "$term: Right"

  # An unknown sequence is dropped whole: nothing on the screen changes.
  before="$(screen)"
  raw 1b 5b 39 39 7e
  sleep 0.5
  [ "$(screen)" = "$before" ] || fail "$term: ESC [ 99 ~ changed the screen"
  [ "$(cursor)" = "$fast_forward" ] || fail "$term: ESC [ 99 ~ moved the cursor"

  # Tab to the range form (the cursor in its field), Shift+Tab back, and again to the menu bar.
  send_keys Tab
  wait_cursor "$start_field" "$term: the range form's field"
  send_keys BTab
  wait_cursor "$fast_forward" "$term: back on the transport bar"
  send_keys BTab
  wait_cursor "$file_title" "$term: the File title"
  send_keys Right
  wait_cursor "$edit_title" "$term: the Edit title"
  send_keys Enter
  wait_for "║ Undo "
  wait_cursor "$undo_item" "$term: the pull-down's first item"
  send_keys Down
  wait_cursor "$cut_item" "$term: the next item"
  send_keys Escape
  wait_cursor "$edit_title" "$term: back on the title"

  # End in Save As: the end of the name, and the dialog stays.
  send_keys M-f
  wait_for "║ Save As    ║"
  send_keys a
  wait_for "File name:"
  expect_screen "/take.wav "  # the end of the long path is in view
  wait_cursor "$name_start" "$term: Save As starts on the field's first position"
  raw 1b 5b 34 7e
  wait_cursor "$name_end" "$term: End in the name field"
  raw 1b 4f 46
  sleep 0.3
  expect_screen "File name:"
  [ "$(cursor)" = "$name_end" ] || fail "$term: the second End moved the cursor to $(cursor)"
  for home in "1b 5b 48" "1b 5b 37 7e"; do  # Home as ESC [ H and rxvt's ESC [ 7 ~
    raw $home
    wait_for "File name: ${name:0:27}"
    wait_cursor "$name_start" "$term: Home as $home in the name field"
    raw 1b 5b 46
    wait_cursor "$name_end" "$term: End after Home"
  done
  send_keys Escape
  for _ in $(seq 50); do screen | grep -qF "File name:" || break; sleep 0.1; done
  wait_for " Korvane Sonitrek - take.wav"
  exit_program
done

# A mouse click (SGR report) on the Stop button puts the cursor there.
send_keys "export TERM=xterm-256color" Enter
start_program take.wav
wait_for " Korvane Sonitrek - take.wav"
raw 1b 5b 3c 30 3b 35 36 3b 31 33 4d 1b 5b 3c 30 3b 35 36 3b 31 33 6d  # ESC[<0;56;13M and m
wait_cursor "55,12" "a click on Stop"

# An edit, then "Save changes?" answered with n: nothing is saved.
before="$(md5sum < "$run/take.wav")"
cut_range 0.50 1.50
wait_for "Duration: 1.00  sec"
send_keys M-f
wait_for "║ Exit       ║"
send_keys x
wait_for "Save changes?"
send_keys n
wait_for "PROGRAM-EXIT="
expect_screen "PROGRAM-EXIT=0"
[ "$(md5sum < "$run/take.wav")" = "$before" ] || fail "n at Save changes? changed take.wav"

# Save As of the edited take.wav: the field shows take.wav at its end; Enter asks before
# overwriting; n goes back to the name, y writes take.wav itself (no take.WAV beside it).
start_program take.wav
wait_for " Korvane Sonitrek - take.wav"
cut_range 0.50 1.50
wait_for "Duration: 1.00  sec"
send_keys M-f
wait_for "║ Save As    ║"
send_keys a
wait_for "File name:"
screen | grep -qF "/take.wav " || fail "the name field does not show take.wav at its end"
send_keys Enter
wait_for "Overwrite existing file?"
send_keys n
for _ in $(seq 50); do screen | grep -qF "Overwrite existing file?" || break; sleep 0.1; done
expect_screen "File name:"
send_keys Enter
wait_for "Overwrite existing file?"
send_keys y
wait_for "Duration: 1.00  sec    # Samples: 11025"
for _ in $(seq 50); do screen | grep -qF "File name:" || break; sleep 0.1; done
wait_for " Korvane Sonitrek - take.wav"
[ "$(soxi -s "$run/take.wav")" = 11025 ] || fail "take.wav holds $(soxi -s "$run/take.wav") samples"
[ "$(temp_names_while_running)" = "~STKCLIP.TMP" ] || fail "the temp directory holds: $(temp_names)"
[ "$(run_names)" = "take.wav" ] || fail "the start directory holds: $(run_names)"

# Another edit (0.25 s to 0.50 s: frames 2756 to 5512), then "Save changes?" answered with
# y: saved under the file's name.
cut_range 0.25 0.50
wait_for "Duration: 0.75  sec"
send_keys M-f
wait_for "║ Exit       ║"
send_keys x
wait_for "Save changes?"
send_keys y
wait_for "PROGRAM-EXIT="
expect_screen "PROGRAM-EXIT=0"
[ "$(soxi -s "$run/take.wav")" = 8269 ] || fail "y at Save changes? left take.wav with $(soxi -s "$run/take.wav") samples"
[ -z "$(temp_names)" ] || fail "the temp directory holds: $(temp_names)"
[ "$(run_names)" = "take.wav" ] || fail "the start directory holds: $(run_names)"

# A terminal that cannot place the cursor.
send_keys "clear; TERM=dumb '$bin/sonitrek' take.wav; echo PROGRAM-EXIT''=\$?" Enter
wait_for "PROGRAM-EXIT="
expect_screen "PROGRAM-EXIT=255"
expect_screen " Could not initialize display."
expect_screen ' The terminal type "dumb" (TERM) cannot place the cursor.'

echo "terminal e2e: ok"
