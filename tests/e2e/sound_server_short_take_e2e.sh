#!/usr/bin/env bash
# A recording whose input delivers at a third of real time (a private PulseAudio's pipe source
# fed at that pace; 8-bit mono 11025 Hz, the program's format for new recordings): at Stop the
# program says how much of the recording's time the sound system delivered, and the file holds
# exactly what arrived, in order, with nothing added.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
source "$(dirname "${BASH_SOURCE[0]}")/sound_server_lib.sh"

press() {
  local keys=(Home) i
  for ((i = 0; i < $1; i++)); do keys+=(Right); done
  send_keys "${keys[@]}" Enter
}
play=2 record=3 stop=4

fifo="$sound_dir/slow.fifo"
need_pulse "module-null-sink sink_name=main norewinds=1 rate=44100 channels=2" \
  "module-pipe-source source_name=slow file=$fifo format=u8 rate=11025 channels=1"
pactl set-default-source slow

# Seeded random samples 1..255 (the same every run) into the pipe, 147 every 40 ms: 3675 a
# second, a third of 11025 Hz (for 60 s at most; ended with the test).
signal() { python3 -c "
import random, sys
rng = random.Random(22)
sys.stdout.buffer.write(bytes(rng.randrange(1, 256) for _ in range(3675 * 60)))"; }
signal >"$work/signal.raw"
python3 - "$fifo" "$work/signal.raw" <<'PY' &
import sys, time
out = open(sys.argv[1], "wb", buffering=0)
signal = open(sys.argv[2], "rb").read()
start = time.monotonic()
for n in range(0, len(signal), 147):
    out.write(signal[n:n + 147])
    time.sleep(max(0.0, start + (n + 147) / 3675 - time.monotonic()))
PY
helper_pids+=("$!")

start_shell
pulse_program
start_program
wait_for " Korvane Sonitrek"
before="$(find "$work" -name 'stk*' | sort)"
press $record
sleep 0.3
press $play
sleep 6
press $stop
wait_for "The sound system delivered "
message="$(screen | grep -o 'The sound system delivered [0-9.]* s of an\? [0-9.]* s recording\.' | head -1)"
[ -n "$message" ] || fail "the short take is not told in one sentence"
send_keys Enter
recording="$(comm -13 <(echo "$before") <(find "$work" -name 'stk*' | sort) | head -1)"
[ -n "$recording" ] || fail "no recording was made"
python3 - "$recording" "$message" "$work/signal.raw" <<'PY' || fail "the short take is not told right, or its file does not hold what arrived"
import re, struct, sys
data = open(sys.argv[1], "rb").read()
signal = open(sys.argv[3], "rb").read()
size = struct.unpack_from("<I", data, 40)[0]
assert struct.unpack_from("<HHI", data, 20) == (1, 1, 11025) and data[34] == 8, "not 8-bit mono at 11025 Hz"
assert len(data) == 44 + size + (size & 1), "the header does not describe the data"
samples = data[44:44 + size]
delivered, timed = (float(x) for x in re.findall(r"([0-9.]+) s", sys.argv[2]))
held = len(samples) / 11025
assert abs(delivered - held) <= 0.051, "the message says %.1f s were delivered, the file holds %.3f s" % (delivered, held)
assert 5.5 <= timed <= 7.0, "the recording ran %.1f s by the message, 6 s were waited" % timed
assert 0.2 <= held / timed <= 0.45, "%.2f s of %.1f s is not a take at a third of real time" % (held, timed)
at = signal.find(samples[:32])
assert at >= 0, "the recording does not start with what arrived"
assert samples == signal[at:at + len(samples)], "the recording is not exactly the samples that arrived"
PY
expect_screen "Duration: "
exit_program_without_saving
echo "sound server short take e2e: ok"
