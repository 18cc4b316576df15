#!/usr/bin/env bash
# The program killed outright (kill -9): a recording cut off after 3 s is a file sox reads with
# at least 2 s of exactly the captured samples, and the next start offers it. A Save As of a
# 100 MB file (a copy beside the target renamed over it) killed at 20 moments, and a Save of an
# edited 100 MB file (the working file renamed over it) killed at 10, each from before the save
# starts to after it is done, leave the target either as it was or the new file, byte for byte,
# both outcomes occurring; the next start removes whatever the killed save left.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

kill_program() {
  local pid="$1"
  kill -9 "$pid"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait_for "PROGRAM-EXIT="
}
offer="Unsaved work from an earlier run was found"

# --- A recording cut off by kill -9.
in="$work/audio-in.raw"
python3 -c "
import sys
open(sys.argv[1], 'wb').write(bytes(1 + (i * 5) % 127 for i in range(20 * 11025)))" "$in"
start_shell
send_keys "export SDL_DISKAUDIOFILEIN='$in'" Enter
start_program
wait_for " Korvane Sonitrek"
send_keys Right Right Right Enter
sleep 0.3
send_keys Left Enter
sleep 3
pid="$(program_pid)"
kill_program "$pid"
taken="$(temp_names | grep '^stk' || true)"
[ -n "$taken" ] || fail "no recording in the temp directory"
recording=""
for name in $taken; do
  [ "$(stat -c %s "$temp/$name")" -gt 1000 ] && recording="$temp/$name"
done
[ -n "$recording" ] || fail "the recording is empty: $taken"
sox "$recording" -t raw -e unsigned-integer -b 8 "$work/decoded.raw" 2>"$work/sox.err" || fail "sox cannot read the recording: $(cat "$work/sox.err")"
python3 - "$work/decoded.raw" "$in" <<'PY' || fail "the cut-off recording does not hold 2 s of the captured samples"
import sys
decoded = open(sys.argv[1], "rb").read()
captured = open(sys.argv[2], "rb").read()
assert len(decoded) >= 2 * 11025, "only %d samples" % len(decoded)
assert decoded == captured[:len(decoded)], "the samples differ from the captured ones"
PY
start_program
wait_for "$offer ("
secs="$(screen | sed -n 's/.*found (\([0-9]*\)\.[0-9]* sec).*/\1/p' | head -1)"
[ "${secs:-0}" -ge 2 ] || fail "the offer does not show the recording's length"
send_keys Enter
wait_for "Sample Rate: 11025 Hz Mono  8 bit"
exit_program_without_saving
[ -z "$(temp_names)" ] || fail "the temp directory holds: $(temp_names)"
[ -z "$(run_names)" ] || fail "the start directory holds: $(run_names)"

# Milliseconds on the system's clock.
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# Sends the keys that start a save and waits until the file at path is replaced (its inode
# changes); prints the milliseconds that took.
time_save() {
  local path="$1" inode start
  shift
  inode="$(stat -c %i "$path")"
  start="$(now_ms)"
  send_keys "$@"
  for _ in $(seq 3000); do
    [ "$(stat -c %i "$path")" != "$inode" ] && break
    sleep 0.01
  done
  [ "$(stat -c %i "$path")" != "$inode" ] || fail "the save never replaced $path"
  echo $(( $(now_ms) - start ))
}
# The moment to kill at in round r of n, as seconds for sleep: from 0 to twice the given
# milliseconds that a whole save took, closer together early on (the square of r), with a
# random part of a step; so that early rounds find the old file and late ones the new even when
# the timed save was slower or faster than the killed ones.
kill_delay() {
  local r="$1" n="$2" took="$3" ms
  ms=$(( 2 * took * (r - 1) * (r - 1) / ((n - 1) * (n - 1)) + RANDOM % (took / n + 1) ))
  printf '%d.%03d' $((ms / 1000)) $((ms % 1000))
}
# One save killed: prepare brings the program to the key that starts the save, which is sent,
# and the program is killed delay seconds later. The target must then be byte for byte the old
# file (old_sum; counted in kept) or the new one (new_sum; counted in replaced, and the old file
# put back from its copy at old), and the next start must leave only the given names.
killed_save() {
  local round="$1" delay="$2" prepare="$3" key="$4" target="$5" old="$6" names="$7" pid sum
  "$prepare"
  pid="$(program_pid)"
  send_keys "$key"
  sleep "$delay"
  kill_program "$pid"
  sum="$(md5sum < "$target")"
  if [ "$sum" = "$new_sum" ]; then
    replaced=$((replaced + 1))
    cp "$old" "$target"
  elif [ "$sum" = "$old_sum" ]; then
    kept=$((kept + 1))
  else
    fail "round $round: $(basename "$target") is neither the old nor the new file"
  fi
  next_start_cleans "$round" "$names"
}
# n saves killed at moments spread over the time the last timed save took (took), then, while
# one of the two outcomes has not occurred, up to six more: killed at once for the old file,
# after 4, 8, 16 ... times that time for the new one.
killed_saves() {
  local n="$1" round extra=0 ms
  shift
  replaced=0
  kept=0
  for round in $(seq "$n"); do killed_save "$round" "$(kill_delay "$round" "$n" "$took")" "$@"; done
  while (( (replaced == 0 || kept == 0) && extra < 6 )); do
    extra=$((extra + 1))
    ms=0
    (( replaced == 0 )) && ms=$(( took << (extra + 1) ))
    killed_save "$((n + extra))" "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))" "$@"
  done
  (( replaced > 0 && kept > 0 )) ||
    fail "$kept killed saves left the old $(basename "$3"), $replaced the new one (a whole save took $took ms); both must occur"
}
# The next start after a killed save: the work a save killed before its rename left is offered
# and deleted; then nothing is left in the temp directory, and nothing but the given names in
# the start directory (where the files are saved).
next_start_cleans() {
  local round="$1" names="$2"
  start_program
  for _ in $(seq 100); do
    screen | grep -qF -e "$offer" -e "Duration: 0.00  sec" && break
    sleep 0.1
  done
  if screen | grep -qF "$offer"; then send_keys Down Enter; fi
  wait_for "Duration: 0.00  sec"
  exit_program
  [ -z "$(temp_names)" ] || fail "round $round: the temp directory holds $(temp_names)"
  [ "$(run_names)" = "$names" ] || fail "round $round: the start directory holds $(run_names)"
}

# --- Save As of a 100 MB file (the copy beside the target, synced, then renamed over it)
# killed at 20 moments from before the copy starts to after it is done.
python3 -c "
import sys, struct
n = 100 * 1024 * 1024
head = b'RIFF' + struct.pack('<I', n + 36) + b'WAVEfmt ' + struct.pack('<IHHIIHH', 16, 1, 1, 11025, 11025, 1, 8) + b'data' + struct.pack('<I', n)
with open(sys.argv[1], 'wb') as f:
    f.write(head)
    block = bytes((i * 7) % 251 for i in range(1 << 20))
    for _ in range(100): f.write(block)" "$run/big.wav"
sox -n -r 11025 -b 8 -c 1 "$run/out.wav" synth 1 sine 300
cp "$run/out.wav" "$work/old.wav"
new_sum="$(md5sum < "$run/big.wav")"
old_sum="$(md5sum < "$run/out.wav")"
save_as_out() {
  start_program big.wav
  wait_for " Korvane Sonitrek - big.wav"
  send_keys M-f
  wait_for "║ Save As"
  send_keys a
  wait_for "File name:"
  type_text "out.wav"
  send_keys Enter
  wait_for "Overwrite existing file?"
}
# A whole Save As, timed from the overwrite answer to the new file in place.
save_as_out
took="$(time_save "$run/out.wav" Enter)"
wait_for " Korvane Sonitrek - out.wav"
exit_program
[ "$(md5sum < "$run/out.wav")" = "$new_sum" ] || fail "Save As did not write out.wav"
cp "$work/old.wav" "$run/out.wav"
killed_saves 20 save_as_out Enter "$run/out.wav" "$work/old.wav" "$(printf 'big.wav\nout.wav')"
save_as_result="$replaced of $((replaced + kept))"

# --- Save of an edited 100 MB file (the working file synced, then renamed over the file)
# killed at 10 moments from before the sync starts to after the rename.
python3 -c "
import sys, struct
n = 100 * 1024 * 1024
head = b'RIFF' + struct.pack('<I', n + 36) + b'WAVEfmt ' + struct.pack('<IHHIIHH', 16, 1, 1, 11025, 11025, 1, 8) + b'data' + struct.pack('<I', n)
with open(sys.argv[1], 'wb') as f:
    f.write(head)
    block = bytes((i * 11) % 241 for i in range(1 << 20))
    for _ in range(100): f.write(block)" "$run/mid.wav"
cp "$run/mid.wav" "$work/old-mid.wav"
old_sum="$(md5sum < "$run/mid.wav")"
# mid.wav opened, 0.01 s of silence inserted at its start (110 samples), and File > Save shown.
edit_mid() {
  start_program mid.wav
  wait_for " Korvane Sonitrek - mid.wav"
  send_keys M-e
  wait_for "║ Insert Silence "
  send_keys i
  wait_for "Seconds:"
  type_text "0.01"
  send_keys Enter
  wait_for "# Samples: 104857710 "
  send_keys M-f
  wait_for "║ Save "
}
edit_mid
took="$(time_save "$run/mid.wav" s)"
for _ in $(seq 100); do screen | grep -qF "║ Save " || break; sleep 0.1; done
exit_program
new_sum="$(md5sum < "$run/mid.wav")"
[ "$(soxi -s "$run/mid.wav")" = 104857710 ] || fail "Save did not write the edited mid.wav"
cp "$work/old-mid.wav" "$run/mid.wav"
killed_saves 10 edit_mid s "$run/mid.wav" "$work/old-mid.wav" "$(printf 'big.wav\nmid.wav\nout.wav')"
echo "kill e2e: ok (killed saves that had completed: Save As $save_as_result, Save $replaced of $((replaced + kept)))"
