#!/usr/bin/env bash
# Hostile inputs in the real program: files whose header names 1 Hz or 10 Hz (refused when
# opened, auditioned in File > Open) never stop it answering keys; a pipe or a planted file at the
# clipboard's name is no clipboard and makes nothing wait; a file too long for 32-bit frame
# counts is never edited; a read-only file and another user's link in a shared directory are
# never written; and every question is answered within a second.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

# Fails unless the screen shows the text within one second of the key that asked for it.
answers_within_a_second() {
  for _ in $(seq 20); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "no answer within a second: $1"
}

# 8-bit mono WAV files whose headers name 1 Hz and 10 Hz, and one at 11025 Hz (2000 samples
# each).
python3 - "$run" <<'PY'
import struct, sys
samples = bytes(1 + (i * 7) % 127 for i in range(2000))
for name, rate in (("slow1.wav", 1), ("slow10.wav", 10), ("ok.wav", 11025)):
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, rate, rate, 1, 8) + b"data" + struct.pack("<I", len(samples))
    open(sys.argv[1] + "/" + name, "wb").write(header + samples)
PY

# Starts the program on the 11025 Hz file.
start_ok() {
  start_program ok.wav
  wait_for " Korvane Sonitrek - ok.wav"
}

start_shell

# 1. The 10 Hz file: refused with its rate named, and the key answered at once (it once opened
# at 11025 Hz with the wrong duration, and played at 10 Hz froze the program for 74 s).
start_program slow10.wav
wait_for "This file's sample rate is 10 Hz."
expect_screen "Sonitrek plays and edits 3907 to 192000 Hz only."
send_keys Enter
for _ in $(seq 20); do
  screen | grep -qF "This file's sample rate" || break
  sleep 0.05
done
screen | grep -qF "This file's sample rate" && fail "the refusal was not answered within a second"
expect_screen " Korvane Sonitrek"
screen | grep -qF "slow10.wav" && fail "the refused file is in the title"
exit_program
start_ok
send_keys Right Right Enter   # Play
sleep 0.3
send_keys Enter               # Play again: the running play makes way (its device is closed)
send_keys M-f
answers_within_a_second "║ Exit       ║"
send_keys Escape
answers_within_a_second " Korvane Sonitrek - ok.wav"
expect_screen "# Samples: 2000"

# 2. Audition on, and the 1 Hz file highlighted in File > Open: the browser goes on answering.
send_keys M-o
answers_within_a_second "Audition"
send_keys a
wait_for " Korvane Sonitrek - ok.wav"
send_keys M-f
answers_within_a_second "║ Open       ║"
send_keys o
answers_within_a_second "Open a File"
for key in Tab Tab Down Up Down; do
  send_keys "$key"
  sleep 0.2
done
send_keys Escape
answers_within_a_second " Korvane Sonitrek - ok.wav"

# 3. A pipe at the clipboard's name (another user's, in a shared temp directory), then a
# planted clipboard file (12 bits, stereo, kind 5, rate 0): Clipboard Info says the clipboard is
# empty at once and Paste has nothing to paste, also after a start that found them there.
expect_no_clipboard() {
  send_keys M-e
  answers_within_a_second "Clipboard Info"
  send_keys l
  answers_within_a_second " The Clipboard is empty. "
  send_keys Enter
  send_keys M-e
  answers_within_a_second "Clipboard Info"
  send_keys p
  answers_within_a_second "Nothing to paste."
  send_keys Enter
  answers_within_a_second " Korvane Sonitrek - ok.wav"
}
# (A normal exit removes whatever stands at the clipboard's name, so each run plants it again.)
mkfifo "$temp/~STKCLIP.TMP"
expect_no_clipboard
exit_program
mkfifo "$temp/~STKCLIP.TMP"
start_ok
expect_no_clipboard
exit_program
rm -f "$temp/~STKCLIP.TMP"
python3 - "$temp/~STKCLIP.TMP" <<'PY'
import struct, sys
header = b"X".ljust(13, b"\0") + struct.pack("<iiHB", 0, 10, 0, 0) + struct.pack("<Ihhhh", 0, 12, 1, 5, 0) + bytes(6)
open(sys.argv[1], "wb").write(header + bytes(30))
PY
start_ok
expect_no_clipboard
exit_program
rm -f "$temp/~STKCLIP.TMP"

# 4. A WAV file with more frames than a 32-bit count describes (sparse: nothing is written):
# Cut is refused with the reason, and the file keeps every byte.
python3 - "$run/long.wav" <<'PY'
import struct, sys
frames = 2**31 + 4410
header = b"RIFF" + struct.pack("<I", 36 + frames) + b"WAVEfmt " + struct.pack(
    "<IHHIIHH", 16, 1, 1, 11025, 11025, 1, 8) + b"data" + struct.pack("<I", frames)
with open(sys.argv[1], "wb") as f:
    f.write(header)
    f.truncate(44 + frames)
PY
long_size="$(stat -c %s "$run/long.wav")"
long_head="$(head -c 44 "$run/long.wav" | od -An -tx1)"
start_program long.wav
wait_for " Korvane Sonitrek - long.wav"
send_keys M-e
answers_within_a_second "Select All"
send_keys s
send_keys M-e
answers_within_a_second "Cut"
send_keys t
answers_within_a_second "File too long to edit"
send_keys Enter
[ "$(stat -c %s "$run/long.wav")" = "$long_size" ] || fail "long.wav changed size"
[ "$(head -c 44 "$run/long.wav" | od -An -tx1)" = "$long_head" ] || fail "long.wav's header changed"
exit_program
rm "$run/long.wav"

# 5. Saving over a read-only file is refused and goes to Save As.
cp "$run/slow10.wav" "$run/kept.wav"
chmod 0444 "$run/kept.wav"
kept="$(od -An -tx1 "$run/kept.wav" | md5sum)"
start_ok
send_keys M-f
answers_within_a_second "║ Save As    ║"
send_keys a
answers_within_a_second "File name:"
send_keys C-u
type_text "kept.wav"
send_keys Enter
answers_within_a_second "Overwrite existing file?"
send_keys Enter
answers_within_a_second "Not saved: the file is read-only:"
send_keys Enter
answers_within_a_second "File name:"
[ "$(od -An -tx1 "$run/kept.wav" | md5sum)" = "$kept" ] || fail "the read-only file was replaced"

# 6. Another user's link in a sticky, world-writable directory: never written through.
if [ "$(id -u)" = 0 ]; then
  mkdir -m 1777 "$run/shared"
  cp "$run/slow10.wav" "$work/victim.wav"
  victim="$(md5sum < "$work/victim.wav")"
  ln -s "$work/victim.wav" "$run/shared/out.wav"
  chown -h 65534:65534 "$run/shared/out.wav"
  send_keys C-u
  type_text "shared/out.wav"
  send_keys Enter
  answers_within_a_second "Overwrite existing file?"
  send_keys Enter
  answers_within_a_second "Not saved: another user's link in a shared directory:"
  expect_screen "shared/out.wav"
  send_keys Enter
  answers_within_a_second "File name:"
  [ "$(md5sum < "$work/victim.wav")" = "$victim" ] || fail "the victim's file was replaced through the link"
  [ -L "$run/shared/out.wav" ] || fail "the link is gone"
  rm -rf "$run/shared"
fi
send_keys Escape
answers_within_a_second " Korvane Sonitrek - ok.wav"
exit_program
chmod 0644 "$run/kept.wav"
rm -f "$run/kept.wav" "$run/slow1.wav" "$run/slow10.wav" "$run/ok.wav"
expect_left "" "the hostile files"

# 7. As a user who may not write the start directory, with no cache directory to fall back on:
# the temp directory is named once at start, with the way out. (Needs root to become nobody.)
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chmod 0755 "$work" "$bin"
  mkdir -m 0755 "$work/locked"
  tmux send-keys -t "$session" "clear; cd '$work/locked'; setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent XDG_CONFIG_HOME=/nonexistent XDG_CACHE_HOME=/nonexistent SDL_AUDIODRIVER=dummy '$bin/sonitrek'; echo PROGRAM-EXIT''=\$?; cd '$run'" Enter
  wait_for "Cannot make files in the temp directory"
  expect_screen "$work/locked/"
  expect_screen "Options > Set up."
  send_keys Enter
  wait_for " Korvane Sonitrek"
  screen | grep -qF "Cannot make files" && fail "the temp directory was reported twice"
  send_keys M-f
  wait_for "║ Exit       ║"
  send_keys x
  wait_for "PROGRAM-EXIT="
  rm -rf "$work/locked"
fi

echo "hostile e2e: ok"
