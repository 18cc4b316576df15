#!/usr/bin/env bash
# How the program ends, in a real terminal: Ctrl+S and Ctrl+Q are keys, Ctrl+C is File > Exit
# with its question on the main screen and Escape in a dialog; SIGTERM, a closed terminal (tmux kill-server) and a terminal lost while
# hang-ups are ignored end the program without a question but keep the unsaved work, which the
# next start offers back; two programs in one directory keep to their own files; a file-size
# limit fails an edit like a full disk; Ctrl+Z suspends and fg brings the screen back with the
# recording or the playback still running.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

offer="Unsaved work from an earlier run was found"

sox -n -r 11025 -b 8 -c 1 "$run/take.wav" synth 2 sine 440
start_shell

# Ctrl+S then a key: the key acts and shows at once (no output stopped).
start_program take.wav
wait_for " Korvane Sonitrek - take.wav"
send_keys C-s
send_keys M-f
wait_for "║ Exit       ║"
send_keys Escape
for _ in $(seq 50); do screen | grep -qF "║ Exit       ║" || break; sleep 0.1; done
screen | grep -qF "║ Exit       ║" && fail "Escape did not close the menu"

# Ctrl+C on an unchanged file: the program exits with 0 and writes its configuration.
rm -f "$config"
send_keys C-c
wait_for "PROGRAM-EXIT="
expect_screen "PROGRAM-EXIT=0"
[ "$(config_size)" = 317 ] || fail "dstk.cfg was not written"
expect_left "take.wav" "an exit"

# Changes and Ctrl+C: "Save changes?"; Escape goes back to work, the first choice saves. In a
# dialog, and at "Save changes?" itself, Ctrl+C is taken as Escape.
start_program take.wav
wait_for " Korvane Sonitrek - take.wav"
insert_silence 1.00
wait_for "Duration: 3.00  sec"
send_keys M-e
wait_for "║ Insert Silence "
send_keys i
wait_for "Seconds:"
send_keys C-c
for _ in $(seq 50); do screen | grep -qF "Seconds:" || break; sleep 0.1; done
screen | grep -qF "Seconds:" && fail "Ctrl+C did not close the dialog"
screen | grep -qF "Save changes?" && fail "Ctrl+C in the dialog went on to Exit"
expect_screen "Duration: 3.00  sec"
send_keys C-\\
send_keys C-c
wait_for "Save changes?"
send_keys Escape
sleep 0.3
screen | grep -qF "PROGRAM-EXIT=" && fail "Escape at Save changes? ended the program"
send_keys C-c
wait_for "Save changes?"
send_keys C-c
for _ in $(seq 50); do screen | grep -qF "Save changes?" || break; sleep 0.1; done
screen | grep -qF "Save changes?" && fail "Ctrl+C did not close Save changes?"
screen | grep -qF "PROGRAM-EXIT=" && fail "Ctrl+C at Save changes? ended the program"
send_keys C-c
wait_for "Save changes?"
send_keys Enter
wait_for "PROGRAM-EXIT="
expect_screen "PROGRAM-EXIT=0"
[ "$(soxi -s "$run/take.wav")" = 33075 ] || fail "take.wav was not saved with the silence"
expect_left "take.wav" "an exit"

# SIGTERM with unsaved work: the program ends without a question and keeps it; the next start
# offers it with its duration, and "yes" opens it unsaved, without a file name, under its
# recovered name.
start_program take.wav
wait_for " Korvane Sonitrek - take.wav"
insert_silence 0.50
wait_for "Duration: 3.50  sec"
pid="$(program_pid)"
kill -TERM "$pid"
wait_process_ends "$pid"
wait_for "PROGRAM-EXIT="
start_program
wait_for "$offer (3.50 sec)."
expect_screen " yes (open it) "
expect_screen " no (delete it) "
expect_screen " later (keep it) "
send_keys Enter
wait_for "Duration: 3.50  sec"
expect_screen " Korvane Sonitrek - recovered work (3.50 sec)"
send_keys M-f
wait_for "║ Save As"
send_keys a
wait_for "File name:"
type_text "back.wav"
send_keys Enter
wait_for " Korvane Sonitrek - back.wav"
[ "$(soxi -s "$run/back.wav" 2>/dev/null)" = 38587 ] || fail "Save As did not write the work brought back"
exit_program
expect_left "$(printf 'back.wav\ntake.wav')" "an exit"

# The terminal closed (the tmux server ends): the work is kept; "later" keeps it for the next
# start, "no" deletes it.
start_program take.wav
wait_for " Korvane Sonitrek - take.wav"
insert_silence 0.25
wait_for "Duration: 3.25  sec"
pid="$(program_pid)"
end_server
wait_process_ends "$pid"
start_shell
start_program
wait_for "$offer (3.25 sec)."
send_keys Down Down Enter
wait_for "Duration: 0.00  sec"
exit_program
start_program
wait_for "$offer (3.25 sec)."
send_keys Down Enter
wait_for "Duration: 0.00  sec"
exit_program
expect_left "$(printf 'back.wav\ntake.wav')" "\"no\""
start_program
wait_for "Duration: 0.00  sec"
screen | grep -qF "$offer" && fail "deleted work was offered again"
exit_program

# Hang-ups ignored (as under nohup) and the terminal closed: the key wait finds the terminal
# gone and the program ends within a second instead of spinning.
tmux send-keys -t "$session" "clear; SDL_AUDIODRIVER=dummy bash -c 'trap \"\" HUP; exec \"$bin/sonitrek\" take.wav'" Enter
wait_for " Korvane Sonitrek - take.wav"
pid="$(program_pid)"
ignored="$(awk '/^SigIgn:/ {print $2}' "/proc/$pid/status")"
(( 0x$ignored & 1 )) || fail "the wrapper did not leave SIGHUP ignored"
end_server
sleep 1
kill -0 "$pid" 2>/dev/null && fail "the program is still running a second after its terminal closed"
expect_left "$(printf 'back.wav\ntake.wav')" "a lost terminal"

# Two programs in one directory: each edits its own files, neither offers the other's live
# work, and exiting one leaves the other's files alone.
start_shell
tmux new-window -t "$session"
tmux send-keys -t "$session:1" "cd '$run'; clear; SDL_AUDIODRIVER=dummy '$bin/sonitrek'" Enter
for _ in $(seq 100); do
  tmux capture-pane -t "$session:1" -p | grep -qF "Duration: 0.00  sec" && break
  sleep 0.1
done
tmux send-keys -t "$session:1" M-e
sleep 0.3
tmux send-keys -t "$session:1" i
sleep 0.3
tmux send-keys -t "$session:1" -l "0.75"
tmux send-keys -t "$session:1" Enter
for _ in $(seq 100); do
  tmux capture-pane -t "$session:1" -p | grep -qF "Duration: 0.75  sec" && break
  sleep 0.1
done
tmux capture-pane -t "$session:1" -p | grep -qF "Duration: 0.75  sec" || fail "the second program did not edit"
others="$(temp_names)"
tmux select-window -t "$session:0"
start_program take.wav
wait_for " Korvane Sonitrek - take.wav"
screen | grep -qF "$offer" && fail "the live program's work was offered"
insert_silence 1.00
wait_for "Duration: 4.00  sec"
exit_program_without_saving
[ "$(temp_names)" = "$others" ] || fail "exiting one program changed the other's files: $(temp_names), was $others"
tmux send-keys -t "$session:1" C-c
sleep 0.5
tmux send-keys -t "$session:1" Down Enter
for _ in $(seq 50); do [ -z "$(temp_names)" ] && break; sleep 0.1; done
expect_left "$(printf 'back.wav\ntake.wav')" "the second program"

# A file-size limit: a Paste that would pass it fails like a full disk, the working file and
# the terminal stay, and the program goes on.
before="$(md5sum < "$run/take.wav")"
tmux send-keys -t "$session" "clear; (ulimit -f 60; SDL_AUDIODRIVER=dummy '$bin/sonitrek' take.wav); echo PROGRAM-EXIT''=\$?" Enter
wait_for " Korvane Sonitrek - take.wav"
send_keys M-e
wait_for "║ Select All "
send_keys s
send_keys M-e
wait_for "║ Copy "
send_keys c
sleep 0.3
send_keys M-e
wait_for "║ Paste "
send_keys p
wait_for "File too large"
send_keys Enter
wait_for "Duration: 3.00  sec"
exit_program
[ "$(md5sum < "$run/take.wav")" = "$before" ] || fail "the failed Paste changed take.wav"
expect_left "$(printf 'back.wav\ntake.wav')" "the failed Paste"
tmux send-keys -t "$session" "clear; echo TERMINAL''-OK" Enter
wait_for "TERMINAL-OK"

# Ctrl+Z while recording: the terminal goes back to the shell; on fg the screen is drawn again
# and the recording goes on, its position counting only the time it ran.
in="$work/audio-in.raw"
python3 -c "
import sys
open(sys.argv[1], 'wb').write(bytes(1 + (i * 5) % 127 for i in range(20 * 11025)))" "$in"
# The program is the job itself (no exit line after it: a stopped job lets the shell go on).
tmux send-keys -t "$session" "clear; SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$work/audio-out.raw' SDL_DISKAUDIOFILEIN='$in' '$bin/sonitrek'" Enter
wait_for "Duration: 0.00  sec"
send_keys Right Right Right Enter
sleep 0.3
send_keys Left Enter
sleep 1
send_keys C-z
wait_for "Stopped"
screen | grep -qF "Korvane Sonitrek" && fail "the screen was not given back"
sleep 2
tmux send-keys -t "$session" "fg" Enter
wait_for "Korvane Sonitrek"
sleep 1
position="$(screen | sed -n 's/.* Position: \([0-9]*\)\.[0-9]*.*/\1/p' | head -1)"
[ "${position:-9}" -lt 3 ] || fail "the position counted the time the program was stopped: $position s"
send_keys Right Right Enter
wait_for "Position: 0.00"
recorded="$(cd "$temp" && ls -S stk* | head -1)"  # the recording, not the empty file before it
python3 - "$temp/$recorded" "$in" <<'PY' || fail "the recording is not the captured samples, without a gap"
import struct, sys
data = open(sys.argv[1], "rb").read()
captured = open(sys.argv[2], "rb").read()
assert struct.unpack("<I", data[40:44])[0] == len(data) - 44, "data size"
samples = data[44:]
assert len(samples) >= 11025, "only %d samples" % len(samples)
assert samples == captured[:len(samples)], "the samples differ from the captured ones"
PY
pid="$(program_pid)"
send_keys M-f
wait_for "║ Exit       ║"
send_keys x
wait_for "Save changes?"
send_keys Down Enter
wait_process_ends "$pid"
expect_left "$(printf 'back.wav\ntake.wav')" "the recording"

# Ctrl+Z while playing: the process stops, sound included, and the terminal goes back to the
# shell; on fg the screen is drawn again and the playback goes on from where it was, its
# position counting only the time it ran, the device receiving the file's samples in order
# with nothing left out or played twice.
python3 - "$work/long.wav" "$work/long.raw" <<'PY'
import random, struct, sys
rng = random.Random(5)
samples = bytes(rng.randrange(1, 128) for _ in range(10 * 11025))  # none is 0x80, the silence
header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + struct.pack(
    "<IHHIIHH", 16, 1, 1, 11025, 11025, 1, 8) + b"data" + struct.pack("<I", len(samples))
open(sys.argv[1], "wb").write(header + samples)
open(sys.argv[2], "wb").write(samples)
PY
played="$work/played.raw"
played_size() { stat -c %s "$played" 2>/dev/null || echo 0; }
hundredths() { screen | sed -n 's/.* Position: *\([0-9]*\)\.\([0-9]*\).*/\1\2/p' | head -1 | sed 's/^0*//;s/^$/0/'; }
tmux send-keys -t "$session" "clear; SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$played' '$bin/sonitrek' '$work/long.wav'" Enter
wait_for " Korvane Sonitrek - long.wav"
send_keys Right Right Enter
for _ in $(seq 100); do [ "$(hundredths)" -ge 100 ] && break; sleep 0.1; done
before="$(hundredths)"
[ "$before" -ge 100 ] || fail "the playback did not start"
send_keys C-z
wait_for "Stopped"
screen | grep -qF "Korvane Sonitrek" && fail "the screen was not given back"
size="$(played_size)"
sleep 3
[ "$(played_size)" = "$size" ] || fail "sound went on while the program was stopped"
tmux send-keys -t "$session" "fg" Enter
wait_for " Korvane Sonitrek - long.wav"
for _ in $(seq 100); do [ "$(played_size)" -gt "$size" ] && break; sleep 0.1; done
[ "$(played_size)" -gt "$size" ] || fail "the playback did not go on after fg"
sleep 0.5
after="$(hundredths)"
(( after > before && after - before < 300 )) ||
  fail "the position went from $before to $after hundredths over 3 s stopped and about 1 s playing"
send_keys Right Right Enter
last=-1
for _ in $(seq 50); do
  sleep 0.3
  now="$(played_size)"
  [ "$now" = "$last" ] && break
  last="$now"
done
python3 - "$played" "$work/long.raw" "$size" <<'PY' || fail "the device did not get the file's samples in order"
import sys
sound = open(sys.argv[1], "rb").read().strip(b"\x80")
wanted = open(sys.argv[2], "rb").read()
assert len(sound) > int(sys.argv[3]) - 11025, "only %d samples played" % len(sound)
first = next((i for i, (a, b) in enumerate(zip(sound, wanted)) if a != b), None)
assert first is None and len(sound) <= len(wanted), "played samples differ from the file at %s" % first
PY
pid="$(program_pid)"
send_keys M-f
wait_for "║ Exit       ║"
send_keys x
wait_process_ends "$pid"
expect_left "$(printf 'back.wav\ntake.wav')" "the playback"

echo "recovery e2e: ok"
