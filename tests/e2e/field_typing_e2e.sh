#!/usr/bin/env bash
# What is typed shows at once: in tmux, under TERM=tmux-256color, xterm-256color and linux, text
# is typed into every text field of every dialog and box (Save As, the file browser's name
# entry from File > Open and File > Delete, Setup's sample rate and directories, Insert
# Silence, Scale, both fields of the range form) one character at a time, and after each key
# the terminal shows the field holding what was typed so far, with the cursor after it.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }
export LC_ALL=C.UTF-8  # ${#text} counts characters, as the screen's cells

cursor() { tmux display -p -t "$session" '#{cursor_x},#{cursor_y}'; }

# The screen column and row where text starts on the screen (the first row that holds it), or
# nothing.
place_of() {
  local row=0 line
  while IFS= read -r line; do
    if [[ "$line" == *"$1"* ]]; then
      local before="${line%%"$1"*}"
      echo "${#before},$row"
      return
    fi
    row=$((row + 1))
  done < <(screen)
}

# Types text into the field after label one character at a time; after each the field must show
# the characters typed so far followed by a blank, and the cursor must stand after the last.
type_into() {
  local label="$1" text="$2" what="$3" typed="" i place column row
  for ((i = 0; i < ${#text}; i++)); do
    typed+="${text:i:1}"
    type_text "${text:i:1}"
    for _ in $(seq 100); do
      place="$(place_of "$label$typed ")"
      [ -n "$place" ] && break
      sleep 0.1
    done
    [ -n "$place" ] || fail "$term, $what: after typing \"$typed\" the field does not show it"
    column="${place%,*}"
    row="${place#*,}"
    local want="$((column + ${#label} + ${#typed})),$row"
    for _ in $(seq 50); do
      [ "$(cursor)" = "$want" ] && break
      sleep 0.1
    done
    [ "$(cursor)" = "$want" ] || fail "$term, $what: after \"$typed\" the cursor stands at $(cursor), not $want"
  done
}

sox -n -r 11025 -b 8 -c 1 "$run/tone.wav" synth 2 sine 440
start_shell

for term in tmux-256color xterm-256color linux; do
  send_keys "export TERM=$term" Enter
  start_program tone.wav
  wait_for " Korvane Sonitrek - tone.wav"

  # The range form: Tab from the transport bar to its start field, Down to its end field.
  send_keys Tab
  type_into "Start range: " "0.25" "the range form's start"
  send_keys Down
  type_into "End range:   " "0.75" "the range form's end"
  send_keys Up
  wait_for "End range:   0.75"
  send_keys BTab
  wait_for "Start range: 0.25"

  send_keys M-f
  wait_for "║ Save As    ║"
  send_keys a
  wait_for "File name:"
  type_into "File name: " "hello.wav" "Save As"
  send_keys Escape
  wait_for "Start range: 0.25"

  for item in o d; do
    send_keys M-f
    wait_for "║ Exit       ║"
    send_keys "$item"
    wait_for "Current Directory:"
    type_into "File name: " "tone" "the file browser of File > $item"
    send_keys Escape
    wait_for "Start range: 0.25"
  done

  # Setup: Tab from File format to Sample rate, then to the two directories. What is typed is
  # what they hold (the file's rate, the directory the program started in), so nothing changes.
  send_keys M-o
  wait_for "║ Set up"
  send_keys s
  wait_for "Sample rate:"
  send_keys Tab
  type_into "Sample rate: " "11025" "Setup's sample rate"
  send_keys Tab
  type_into "Temp Directory: " "../run/" "Setup's temp directory"
  send_keys Tab
  type_into "Work Directory: " "../run/" "Setup's work directory"
  send_keys Escape
  wait_for "Start range: 0.25"

  send_keys M-e
  wait_for "║ Insert Silence"
  send_keys i
  wait_for "Seconds:"
  type_into "Seconds: " "1.5" "Insert Silence"
  send_keys Escape
  wait_for "Start range: 0.25"

  send_keys M-t
  wait_for "║ Scale"
  send_keys s
  wait_for "Scale Factor:"
  type_into "Scale Factor: " "50.5" "Scale"
  send_keys Escape
  wait_for "Start range: 0.25"

  exit_program
done
echo "field typing e2e: ok"
