#!/usr/bin/env bash
# Choosing the sound devices in Setup, through a private PulseAudio with null sinks: with a
# second output chosen, Play reaches that one and not the default; with an input chosen, a
# recording holds what that input hears, not what the default one does; the choice is there
# again after a restart (and Setup shows it, under two terminal types); once the chosen output
# has gone, the next start says so and plays on the default output.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
source "$(dirname "${BASH_SOURCE[0]}")/sound_server_lib.sh"

numbered_wav "$run/tone.wav" 16 2 44100 44100   # 1 s
numbered_wav "$work/feed.wav" 16 2 44100 882000  # 20 s of numbered frames for the input

counter() { screen | sed -n 's/.* Position: \([0-9. ]*[0-9]\).*/\1/p' | head -1; }
press() {
  local keys=(Home) i
  for ((i = 0; i < $1; i++)); do keys+=(Right); done
  send_keys "${keys[@]}" Enter
}
play=2 record=3 stop=4

# Outputs Main (the default) and Second; the input Microphone hears what is played into Feed;
# the default input is the monitor of Main, which hears only silence here.
need_pulse "module-null-sink sink_name=main sink_properties=device.description=Main norewinds=1 rate=44100 channels=2" \
  "module-null-sink sink_name=second sink_properties=device.description=Second norewinds=1 rate=44100 channels=2" \
  "module-null-sink sink_name=feed sink_properties=device.description=Feed norewinds=1 rate=44100 channels=2" \
  "module-remap-source master=feed.monitor source_name=mic source_properties=device.description=Microphone"
pactl set-default-sink main
pactl set-default-source main.monitor
second_module="$(pactl list short modules | awk '/sink_name=second/ {print $1}')"

start_shell
pulse_program

# Starts the program under a terminal type and waits for its main screen.
start_with() {
  send_keys "export TERM=$1" Enter
  start_program tone.wav
  wait_for " Korvane Sonitrek - tone.wav"
}

# Options > Set up, then Tab to the device fields (after the six of the form's own order).
open_setup() {
  send_keys M-o
  wait_for "Set up"
  send_keys s
  wait_for "Input device:"
}

device_row() { screen | grep -F -- "$1" | head -1; }

# Space steps the field under the cursor through its choices until the row shows the text.
choose() {
  for _ in $(seq 12); do
    device_row "$1" | grep -qF -- "$2" && return 0
    send_keys Space
    sleep 0.15
  done
  fail "the $1 field never offered $2"
}

# Plays tone.wav and checks that the monitor of the first sink got its numbered frames whole
# and that of the second (when there is one) only silence.
play_reaches() {
  local sink
  for sink in "$@"; do
    keep_busy "$sink" 44100 2
    capture "$sink.monitor" s16le 44100 2 "$work/$sink.raw"
    wait_growing "$work/$sink.raw"
  done
  press $play
  sleep 2
  end_sound_helpers
  python3 - "$run/tone.wav.raw" "$work/$1.raw" ${2:+"$work/$2.raw"} <<'PY' || fail "Play did not reach $1 alone"
import sys
tone, wanted, *other = (open(p, "rb").read() for p in sys.argv[1:])
assert tone in wanted, "the output that should play did not get the file whole"
assert all(b.count(0) == len(b) for b in other), "another output got sound"
PY
}

# 1. Setup shows the device fields with the system default; the choice goes to Second and
# Microphone.
start_with xterm-256color
open_setup
device_row "Input device:" | grep -qF "Input device:  System default" || fail "Setup does not offer the input device"
device_row "Output device:" | grep -qF "Output device: System default" || fail "Setup does not offer the output device"
send_keys Tab Tab Tab Tab Tab Tab
choose "Input device:" "Microphone"
send_keys Tab
choose "Output device:" "Second"
send_keys Enter
wait_for " Korvane Sonitrek - tone.wav"

# 2. Play goes to Second; with Record armed the meter shows what Microphone hears (the numbered
# frames reach full scale), and a recording takes it.
play_reaches second main
pacat -p -d feed --raw --format=s16le --rate=44100 --channels=2 <"$work/feed.wav.raw" 2>/dev/null &
helper_pids+=("$!")
sleep 0.5
before="$(find "$work" -name 'stk*' | sort)"
press $record
wait_for "CLIP"
press $play
sleep 1.5
press $stop
sleep 0.5
end_sound_helpers
recording="$(comm -13 <(echo "$before") <(find "$work" -name 'stk*' | sort) | head -1)"
[ -n "$recording" ] || fail "no recording was made"
python3 - "$recording" <<'PY' || fail "the recording does not hold what the chosen input heard"
import struct, sys
data = open(sys.argv[1], "rb").read()[44:]
frames = [struct.unpack_from("<HH", data, i) for i in range(0, len(data) - 3, 4)]
assert len(frames) > 22050, "only %d frames were recorded" % len(frames)
first = frames[0][0] | ((frames[0][1] ^ 0x5A5A) << 16)
for k, f in enumerate(frames):
    n = first + k
    assert f == (n & 0xFFFF, (n >> 16) ^ 0x5A5A), "frame %d is %r, not one of the numbered frames played into Feed" % (k, f)
PY
exit_program_without_saving

# 3. After a restart the choice holds: Setup shows it, Play goes to Second.
start_with vt220
open_setup
device_row "Input device:" | grep -qF "Input device:  Microphone" || fail "after a restart Setup does not show the chosen input"
device_row "Output device:" | grep -qF "Output device: Second" || fail "after a restart Setup does not show the chosen output"
send_keys Escape
wait_for " Korvane Sonitrek - tone.wav"
play_reaches second main
exit_program

# 4. The chosen output is gone: the next start says so once, and Play goes to the default.
pactl unload-module "$second_module"
start_program tone.wav
wait_for "The sound device chosen in Options > Set up is not there:"
expect_screen "output: Second"
expect_screen "The system default is used instead."
send_keys Enter
wait_for " Korvane Sonitrek - tone.wav"
screen | grep -qF "is not there" && fail "the notice did not go with Enter"
play_reaches main
exit_program
echo "sound server devices e2e: ok"
