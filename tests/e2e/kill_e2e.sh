#!/usr/bin/env bash
# The program killed outright (kill -9): a recording cut off after 3 s is a file sox reads with
# at least 2 s of exactly the captured samples, and the next start offers it; a Save As of a
# 100 MB file killed at 20 random moments leaves the target either as it was or the new file,
# byte for byte, and the next start removes what the killed save left beside it.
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
taken="$(ls -A "$run" | grep '^stk' || true)"
[ -n "$taken" ] || fail "no recording in the temp directory"
recording=""
for name in $taken; do
  [ "$(stat -c %s "$run/$name")" -gt 1000 ] && recording="$run/$name"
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
[ -z "$(ls -A "$run")" ] || fail "the temp directory holds: $(ls -A "$run")"

# --- Save As of a 100 MB file killed at 20 random moments.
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
replaced=0
for round in $(seq 20); do
  start_program big.wav
  wait_for " Korvane Sonitrek - big.wav"
  send_keys M-f
  wait_for "║ Save As"
  send_keys a
  wait_for "File name:"
  type_text "out.wav"
  send_keys Enter
  wait_for "Overwrite existing file?"
  pid="$(program_pid)"
  send_keys Enter
  sleep "$(printf '0.%03d' $((RANDOM % 80)))"  # the copy itself takes some 30 ms
  kill_program "$pid"
  sum="$(md5sum < "$run/out.wav")"
  if [ "$sum" = "$new_sum" ]; then
    replaced=$((replaced + 1))
    cp "$work/old.wav" "$run/out.wav"
  elif [ "$sum" != "$old_sum" ]; then
    fail "round $round: out.wav is neither the old nor the new file"
  fi
  [ "$(md5sum < "$run/out.wav")" = "$old_sum" ] || fail "round $round: could not put the old out.wav back"
  # The next start removes what the killed save left beside the target.
  start_program
  wait_for "Duration: 0.00  sec"
  exit_program
  [ "$(run_names)" = "$(printf 'big.wav\nout.wav')" ] || fail "round $round: the directory holds $(run_names)"
done
echo "kill e2e: ok ($replaced of 20 saves had completed when killed)"
