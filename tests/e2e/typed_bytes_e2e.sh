#!/usr/bin/env bash
# Text fields take printable characters only, in the real program in tmux: control characters
# (C0 and C1), characters that take no cell (a bidi override), noncharacters and bytes that are
# no UTF-8, sent as raw bytes between typed text, never reach Setup's Temp Directory or the
# Save As name; a name outside ASCII typed in a UTF-8 locale is taken whole: Save As writes
# také.wav.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }

# Raw bytes as the terminal would send them, e.g. raw c2 85.
raw() { tmux send-keys -t "$session" -H "$@"; }
# C1 controls (U+0085, U+009B), C0 controls (Ctrl+A, Ctrl+B, Ctrl+\), a right-to-left override
# (U+202E), a noncharacter (U+FFFF), lone continuation bytes and a byte no UTF-8 has.
junk="c2 85 c2 9b 01 02 1c e2 80 ae ef bf bf 80 bf fe"

sox -n -r 11025 -b 8 -c 1 "$run/tone.wav" synth 2 sine 440
start_shell
start_program tone.wav
wait_for " Korvane Sonitrek - tone.wav"

send_keys M-o
wait_for "║ Set up"
send_keys s
wait_for "Temp Directory:"
send_keys Tab Tab
type_text "../"
raw $junk
type_text "run/"
wait_for "Temp Directory: ../run/ "
expect_screen "Temp Directory: ../run/                        "
send_keys Escape
wait_for "Start range: 0.00"

send_keys M-f
wait_for "║ Save As    ║"
send_keys a
wait_for "File name:"
type_text "tak"
raw c3 a9 $junk
type_text ".wav"
wait_for "File name: také.wav "
expect_screen "File name: také.wav                    "
send_keys Enter
wait_for " Korvane Sonitrek - také.wav"
[ -f "$run/také.wav" ] || fail "Save As did not write také.wav: $(run_names | tr '\n' ' ')"
names="$(run_names | tr '\n' ' ')"
[ "$names" = "také.wav tone.wav " ] || fail "the directory holds: $names"
exit_program

echo "typed bytes e2e: ok"
