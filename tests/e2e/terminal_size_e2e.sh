#!/usr/bin/env bash
# Terminal sizes, in tmux under TERM=tmux-256color and linux:
# - every screen (the main screen, its four pull-downs, Save As and its question, the file
#   browser of Open and of Delete and its question, Setup with a field prompt, Insert Silence,
#   Scale, Find Peak's report, the message boxes, Clipboard Info empty and with a clip, "Save
#   changes?") shows its whole text at 80 x 24:
#   rows 0-22 as at 80 x 25, the prompt row on the last row, and nothing at 80 x 25 on row 23;
#   each screen goes from 80 x 25 to 80 x 24 and back without losing anything;
# - the program starts at 80 x 24 (the splash whole); 79 x 24 and 80 x 23 are refused with
#   the size needed; shrinking below 80 x 24 shows a notice until the terminal is big enough,
#   and the screen comes back as it was;
# - in larger terminals (120 x 40, 200 x 60) the 80 x 25 screen is centred with blanks around
#   it, and a mouse click on it acts where it lands (one beside it does nothing).
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }
export LC_ALL=C.UTF-8  # ${line:offset:length} counts characters, as the screen's cells

resize() { tmux resize-window -t "$session" -x "$1" -y "$2"; }

# Waits until two captures 0.3 s apart are the same.
wait_still() {
  local before now
  before="$(screen)"
  for _ in $(seq 30); do
    sleep 0.3
    now="$(screen)"
    [ "$now" = "$before" ] && return 0
    before="$now"
  done
  fail "the screen never stood still"
}

# Waits up to 5 s for the screen to be exactly the text.
wait_screen() {
  for _ in $(seq 50); do
    [ "$(screen)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2"
}

# The screen now at 80 x 25, then at 80 x 24 and back: rows 0-22 the same, the last row of
# 80 x 24 what row 24 was, row 23 blank at 80 x 25, and the same screen again at 80 x 25.
check_24() {
  local name="$1" full expected
  local -a rows
  wait_still
  full="$(screen)"
  mapfile -t rows < <(screen)
  [ "${#rows[@]}" = 25 ] || fail "$term, $name: ${#rows[@]} rows at 80 x 25"
  [ -z "${rows[23]// /}" ] || fail "$term, $name: row 23 holds text at 80 x 25: ${rows[23]}"
  expected="$(printf '%s\n' "${rows[@]:0:23}" "${rows[24]}")"
  resize 80 24
  wait_screen "$expected" "$term, $name: at 80 x 24 the screen is not rows 0-22 and the prompt row of 80 x 25"
  resize 80 25
  wait_screen "$full" "$term, $name: back at 80 x 25 the screen is not as it was"
}

# The screen at 80 x 25 lies centred in a larger terminal, with blanks around it.
check_centred() {
  local cols="$1" rows="$2" top left r line inside outside
  local -a small big
  wait_still
  mapfile -t small < <(screen)
  resize "$cols" "$rows"
  top=$(((rows - 25) / 2))
  left=$(((cols - 80) / 2))
  for _ in $(seq 50); do
    sleep 0.1
    mapfile -t big < <(screen)
    local same=1
    for ((r = 0; r < rows; r++)); do
      line="${big[r]:-}"
      if ((r >= top && r < top + 25)); then
        inside="${line:left:80}"
        inside="${inside%"${inside##*[! ]}"}"
        outside="${line:0:left}${line:left+80}"
        [ "$inside" = "${small[r - top]}" ] && [ -z "${outside// /}" ] || { same=0; break; }
      else
        [ -z "${line// /}" ] || { same=0; break; }
      fi
    done
    [ "$same" = 1 ] && return 0
  done
  fail "$term: at $cols x $rows the screen is not centred (row $r: \"$line\")"
}

# Waits up to 5 s for a text to leave the screen.
wait_gone() {
  for _ in $(seq 50); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "$term: the screen still shows: $1"
}

# A mouse press and release (SGR report) at a terminal cell, 0-based.
click() {
  tmux send-keys -t "$session" -H $(printf '1b 5b 3c 30 3b %s 3b %s 4d' "$(hex "$(($1 + 1))")" "$(hex "$(($2 + 1))")")
  tmux send-keys -t "$session" -H $(printf '1b 5b 3c 30 3b %s 3b %s 6d' "$(hex "$(($1 + 1))")" "$(hex "$(($2 + 1))")")
}
hex() { printf '%s' "$1" | od -An -tx1 | tr -s ' ' | sed 's/^ //;s/ $//'; }

sox -n -r 11025 -b 8 -c 1 "$run/tone.wav" synth 2 sine 440

for term in tmux-256color linux; do
  # Starting at 80 x 24: the splash whole, then the main screen.
  start_shell 80 24
  send_keys "export TERM=$term" Enter
  start_program
  wait_for "Korvane Technologies"
  expect_screen "Version 1.21"
  wait_for "Duration: 0.00  sec"
  exit_program
  start_program tone.wav
  wait_for " Korvane Sonitrek - tone.wav"
  expect_screen "Duration: 2.00  sec"
  resize 80 25

  check_24 "the main screen"
  for menu in "f Exit" "e Undo" "t Find Peak" "o Set up"; do
    send_keys "M-${menu%% *}"
    wait_for "║ ${menu#* }"
    check_24 "the pull-down of Alt+${menu%% *}"
    send_keys Escape Escape
    wait_gone "║ ${menu#* }"
  done
  wait_for "Start range: 0.00"

  send_keys M-f
  wait_for "║ Exit       ║"
  send_keys a
  wait_for "File name:"
  check_24 "Save As"
  type_text "tone.wav"
  send_keys Enter
  wait_for "Overwrite existing file?"
  check_24 "the question of Save As"
  send_keys Escape
  wait_for "File name:"
  send_keys Escape

  send_keys M-f
  wait_for "║ Exit       ║"
  send_keys o
  wait_for "Current Directory:"
  check_24 "the file browser of Open"
  send_keys Escape
  send_keys M-f
  wait_for "║ Exit       ║"
  send_keys d
  wait_for "Current Directory:"
  check_24 "the file browser of Delete"
  type_text "tone.wav"
  send_keys Enter
  wait_for "Are you sure you want to delete"
  check_24 "the question of Delete"
  send_keys Escape
  wait_for "Start range: 0.00"
  [ -f "$run/tone.wav" ] || fail "$term: Escape at the question deleted the file"

  send_keys M-o
  wait_for "║ Set up"
  send_keys s
  wait_for "Enter the file format"
  check_24 "Setup, its prompt on the prompt row"
  send_keys Escape
  wait_for "Start range: 0.00"

  send_keys M-e
  wait_for "║ Paste"
  send_keys p
  wait_for "Nothing to paste."
  check_24 "a message box"
  send_keys Enter
  wait_gone "Nothing to paste."

  send_keys M-e
  wait_for "║ Clipboard Info"
  send_keys l
  wait_for "Clipboard"
  wait_still
  check_24 "Clipboard Info"
  send_keys Enter
  wait_gone "Clipboard"

  type_range "0.25" "0.75"
  send_keys BTab
  send_keys M-e
  wait_for "║ Copy"
  send_keys c
  wait_gone "║ Copy"
  send_keys M-e
  wait_for "║ Clipboard Info"
  send_keys l
  wait_for "Clipboard"
  check_24 "Clipboard Info of a clip"
  send_keys Escape
  wait_gone "Clipboard"
  send_keys M-t
  wait_for "║ Scale"
  send_keys s
  wait_for "Scale Factor:"
  check_24 "Scale"
  send_keys Escape
  send_keys M-t
  wait_for "║ Find Peak"
  send_keys f
  wait_for "Peak value:"
  check_24 "the report of Find Peak"
  send_keys Enter
  wait_gone "Peak value:"

  send_keys M-e
  wait_for "║ Insert Silence"
  send_keys i
  wait_for "Seconds:"
  check_24 "Insert Silence"
  type_text "1"
  send_keys Enter
  wait_for "Duration: 3.00  sec"
  send_keys M-f
  wait_for "║ Exit       ║"
  send_keys n
  wait_for "Save changes?"
  check_24 "Save changes?"
  send_keys Escape
  wait_for "Duration: 3.00  sec"

  # Shrinking: the notice until the terminal is big enough, then the screen as it was.
  wait_still
  before="$(screen)"
  for size in "79 25" "80 23"; do
    resize $size
    wait_for "The terminal is too small"
    expect_screen "80 columns by 24 rows"
    resize 80 25
    wait_screen "$before" "$term: after $size the screen did not come back as it was"
  done

  # Larger terminals: centred; a click on the File title opens its menu, one beside does not.
  check_centred 120 40
  click $((20 + 11)) $((7 + 3))
  wait_for "║ Exit       ║"
  send_keys Escape Escape
  wait_for "Start range:"
  wait_still
  centred="$(screen)"
  click 2 2
  sleep 0.5
  [ "$(screen)" = "$centred" ] || fail "$term: a click beside the screen changed it"
  resize 80 25
  check_centred 200 60
  resize 80 25
  exit_program_without_saving

  # Too small at the start: the size needed, exit 255.
  for size in "79 24" "80 23"; do
    start_shell $size
    send_keys "export TERM=$term" Enter
    start_program
    wait_for "PROGRAM-EXIT=255"
    expect_screen " Could not initialize display."
    expect_screen " The terminal must be at least 80 columns by 24 rows."
  done
done

echo "terminal size e2e: ok"
