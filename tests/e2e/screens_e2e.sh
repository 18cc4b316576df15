#!/usr/bin/env bash
# The screens a newcomer meets, in the real program under TERM=tmux-256color, xterm-256color and
# linux, read from what tmux shows:
# - the prompt row's key hint and the transport's state in words (Stopped, Playing, Armed,
#   Recording), the take's length growing on the panel while it records;
# - F1 on the main screen, in a pull-down, in Setup and in the file browser: a help box that
#   names where the user is and lists its keys and the menus' hot letters;
# - F10 opens the menu bar; a menu item's hot letter is marked (underlined, or bold on the
#   Linux console, which cannot underline in colour);
# - Setup: a refused temp directory is named with why, the form comes back on that field, and
#   Escape then leaves with the directory as it was;
# - the browser lists every file Sonitrek opens (FLAC too, no text files), and the highlighted
#   file's whole name stands beside the lists.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

sox -n -r 11025 -b 8 -c 1 "$run/take.wav" synth 3 sine 440
# 20 s of input for the capture device.
python3 -c "
import sys
open(sys.argv[1], 'wb').write(bytes(1 + (i * 5) % 127 for i in range(20 * 11025)))" "$work/audio-in.raw"
sox -n -r 11025 -b 16 -c 1 "$run/interview-2024-05-01-take1.flac" synth 1 sine 330
echo "not sound" > "$run/notes.txt"

last_row() { screen | sed -n 25p; }
# The SGR codes tmux holds for the character at a screen column of a row (0-based column):
# "4" for an underlined cell, "1" for a bold one, among the others.
cell_codes() {
  tmux capture-pane -t "$session" -p -e | sed -n "$(($1 + 1))p" | python3 -c '
import re, sys
col, codes, cells = int(sys.argv[1]), set(), []
for part in re.split(r"(\x1b\[[0-9;]*m)", sys.stdin.read().rstrip("\n")):
    if part.startswith("\x1b["):
        for code in (part[2:-1] or "0").split(";"):
            if code in ("", "0"): codes = set()
            elif code in ("24", "22"): codes.discard("4" if code == "24" else "1")
            else: codes.add(code)
    else:
        cells += [sorted(codes)] * len(part)
print(" ".join(cells[col]))' "$2"
}
# Escape, and time for the program to take it alone (a key that follows at once would make it
# the start of an escape sequence).
escape() { send_keys Escape; sleep 0.3; }
# Waits up to 5 s until the text is gone from the screen.
wait_gone() {
  for _ in $(seq 50); do screen | grep -qF -- "$1" || return 0; sleep 0.1; done
  fail "the screen still shows: $1"
}

duration() { screen | sed -n 's/.* Duration: \([0-9]*\.[0-9]*\) .*/\1/p' | head -1; }

start_shell
send_keys "export SDL_DISKAUDIOFILEIN='$work/audio-in.raw'" Enter
for term in tmux-256color xterm-256color linux; do
  send_keys "export TERM=$term" Enter
  start_program take.wav
  wait_for " Korvane Sonitrek - take.wav"

  # The prompt row's hint and the state word on the transport bar.
  wait_for "│  Stopped   "
  last_row | grep -qF "F1 Help  F10 Menus  W Waveform  Tab Next window" || fail "$term: no key hint on the prompt row: $(last_row)"

  # F1 on the main screen: where the user is, its keys, and (at the end) every menu's letters.
  send_keys F1
  wait_for "║ Main screen: the transport bar"
  expect_screen "F10                open the menu bar"
  send_keys End
  wait_for "File (Alt+F)       New (N), Open (O), Save (S), Save As (A), Delete"
  expect_screen "Options (Alt+O)    Audition (A)"
  escape
  wait_gone "═ Help ═"

  # F10 opens the File menu; the hot letter of " New" (screen row 5, column 11) is marked.
  send_keys F10
  wait_for "║ New        ║"
  mark="$(cell_codes 5 11)"
  want=4
  [ "$term" = linux ] && want=1
  [[ " $mark " == *" $want "* ]] || fail "$term: the hot letter N of New is not marked (codes: $mark)"
  [[ " $(cell_codes 5 12) " == *" $want "* ]] && fail "$term: more than the hot letter is marked"
  # F1 in the pull-down: the File menu's items with their letters.
  send_keys F1
  wait_for "║ The File menu"
  expect_screen "A                  Save As"
  escape
  wait_gone "═ Help ═"
  expect_screen "║ New        ║"
  escape
  escape
  wait_gone "║ New        ║"

  # Play: the state word says so.
  send_keys Home Right Right Enter
  wait_for "│  Playing   "
  send_keys Right Right Enter  # Stop
  wait_for "│  Stopped   "
  # Setup: F1, then a refused temp directory, then Escape.
  send_keys M-o
  wait_for "║ Set up "
  send_keys s
  wait_for "Temp Directory:"
  send_keys F1
  wait_for "║ Setup"
  expect_screen "leave Setup with nothing changed"
  escape
  wait_gone "═ Help ═"
  send_keys Tab Tab
  wait_for "An existing directory you can write to"
  type_text "gone"
  send_keys Enter
  wait_for " Not a valid temp directory. "
  expect_screen " $run/gone/ does not exist. "
  send_keys Enter
  wait_gone " Not a valid temp directory. "
  # Back in the form, on the Temp Directory field: its hint is on the prompt row.
  wait_for "An existing directory you can write to"
  escape
  wait_for " Korvane Sonitrek - take.wav"
  send_keys M-o
  wait_for "║ Set up "
  send_keys s
  wait_for "Temp Directory:"
  screen | grep -qF "gone" && fail "$term: Escape kept the refused directory"
  escape
  wait_for " Korvane Sonitrek - take.wav"

  # The browser: every file Sonitrek opens, F1, and the highlighted file's whole name.
  send_keys M-f
  wait_for "║ Open "
  send_keys o
  wait_for " Open a File"
  expect_screen "File format: All formats"
  expect_screen " take.wav "
  expect_screen " interv…1.flac "
  screen | grep -qF "notes.txt" && fail "$term: the browser lists a text file"
  send_keys F1
  wait_for "║ Open a File"
  expect_screen "Keys of the file browser"
  escape
  wait_gone "═ Help ═"
  send_keys Tab
  wait_for "File:"
  expect_screen "interview-2024-05-01-take1.flac"
  escape
  wait_for " Korvane Sonitrek - take.wav"
  # Record arms, Play records: the word says so and the take's length grows on the panel.
  send_keys End Left Left Enter  # Record
  wait_for "│  Armed   "
  send_keys Left Enter
  wait_for "│  Recording   "
  sleep 0.5
  first="$(duration)"
  sleep 1
  second="$(duration)"
  python3 -c "import sys; a, b = map(float, sys.argv[1:3]); sys.exit(0 if b >= a + 0.5 else 1)" "${first:-x}" "${second:-x}" ||
    fail "$term: the take's length did not grow on screen: $first then $second"
  send_keys Right Right Enter  # Stop
  wait_for "│  Stopped   "

  exit_program_without_saving  # the recording is not kept
done
echo "screens e2e: ok"
