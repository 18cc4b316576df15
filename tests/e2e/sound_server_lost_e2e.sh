#!/usr/bin/env bash
# A sound server that dies while the program plays or records (a private PulseAudio killed
# with SIGKILL), or hangs while it records (stopped with SIGSTOP, so that the input delivers
# nothing): the program notices, ends the transfer and says so in plain words; the counter
# stops; a recording keeps exactly what was captured before the loss, with no silence added,
# and its header describes it. Play without a server says what happened and what to do, as the
# start without one does. A server started again plays and records again without restarting
# the program. Last, the same for PipeWire through SDL's own PipeWire back end (which does not
# tell SDL of the server's end: the play's device is then noticed moving nothing), when
# PipeWire can start here.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
source "$(dirname "${BASH_SOURCE[0]}")/sound_server_lib.sh"

numbered_wav "$run/long.wav" 16 2 44100 882000   # 20 s
modules=("module-null-sink sink_name=play rate=44100 channels=2 format=s16le norewinds=1"
         "module-null-sink sink_name=feed rate=44100 channels=2 format=s16le norewinds=1")

counter() { screen | sed -n 's/.* Position: \([0-9. ]*[0-9]\).*/\1/p' | head -1; }
duration() { screen | sed -n 's/.* Duration: \([0-9]*\.[0-9]*\) .*/\1/p' | head -1; }
# The transport bar's buttons from the left: Rewind, Fast Forward, Play, Record, Stop.
press() {
  local keys=(Home) i
  for ((i = 0; i < $1; i++)); do keys+=(Right); done
  send_keys "${keys[@]}" Enter
}
play=2 record=3 stop=4
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# The server with the two sinks; recordings hear what is played into feed.
server() {
  start_pulse "${modules[@]}" || fail "the server did not start again"
  pactl set-default-sink play
  pactl set-default-source feed.monitor
}

# Waits (at most 2 s after the server went at $1 ms) for the text; says how long it took.
wait_lost() {
  for _ in $(seq 200); do
    if screen | grep -qF -- "$2"; then
      echo "the loss was shown $(( $(now_ms) - $1 )) ms after the server went"
      return 0
    fi
    [ $(( $(now_ms) - $1 )) -gt 2000 ] && break
    sleep 0.02
  done
  fail "2 s after the server went the screen does not show: $2"
}

counter_moves() {
  for _ in $(seq 60); do
    case "$(counter)" in 0.00|"") sleep 0.05 ;; *) return 0 ;; esac
  done
  fail "the counter did not move"
}

# The capture holds a run of the numbered frames 0, 1, 2, ... of at least $2 frames.
check_plays_from_start() {
  python3 - "$1" "$2" <<'PY' || fail "after the restart the sink did not get the file from its start"
import struct, sys
data = open(sys.argv[1], "rb").read()
frames = [struct.unpack_from("<HH", data, i) for i in range(0, len(data) - 3, 4)]
start = next((i for i, f in enumerate(frames) if f != (0, 0)), None)
assert start is not None, "only silence reached the sink"
n = 0
while start + n < len(frames) and frames[start + n] == (n & 0xFFFF, (n >> 16) ^ 0x5A5A):
    n += 1
assert n >= int(sys.argv[2]), "only %d numbered frames in order" % n
PY
}

# The recording is a whole WAV file of at least a second of what was played into feed:
# numbered frames, in order, to its last frame (no silence after the loss); the message gave
# its length.
check_recording() {
  python3 - "$1" "$2" <<'PY' || fail "the recording does not hold exactly what was captured"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"RIFF" and data[8:16] == b"WAVEfmt " and data[36:40] == b"data", "not a WAV file"
size = struct.unpack_from("<I", data, 40)[0]
assert struct.unpack_from("<I", data, 4)[0] == len(data) - 8, "the RIFF size does not describe the file"
assert size == len(data) - 44, "the data size does not describe the file"
frames = [struct.unpack_from("<HH", data, 44 + i) for i in range(0, size, 4)]
assert len(frames) > 44100, "less than a second was recorded: %d frames" % len(frames)
shown = float(sys.argv[2])
assert abs(shown - len(frames) / 44100) <= 0.051, "the message says %.1f s, the file holds %.3f s" % (shown, len(frames) / 44100)
# What feed played was numbered frames throughout: the recording is a run of them, in order,
# and ends with one of them, not with silence.
first = frames[0][0] | ((frames[0][1] ^ 0x5A5A) << 16)
for k, f in enumerate(frames):
    n = first + k
    assert f == (n & 0xFFFF, (n >> 16) ^ 0x5A5A), "frame %d of %d is %r, not frame %d of what was played" % (k, len(frames), f, n)
PY
}

# 0. No server at the start: the program says so, and why, once.
start_shell
pulse_program
start_program long.wav
wait_for "Could not load Audio Driver"
expect_screen "No sound server was found: playback and recording are off."
expect_screen "Start PulseAudio or PipeWire, or set SDL_AUDIODRIVER."
send_keys Enter
wait_for " Korvane Sonitrek - long.wav"
exit_program

need_pulse "${modules[@]}"
pactl set-default-sink play
pactl set-default-source feed.monitor
start_program long.wav
wait_for " Korvane Sonitrek - long.wav"

# 1. Killed while playing: the message comes, the counter stops (Auto Rewind: at 0.00).
press $play
counter_moves
sleep 1
killed="$(now_ms)"
kill_server
wait_lost "$killed" "The sound device was lost; playback stopped."
[ "$(counter)" = "0.00" ] || fail "the counter did not go back to the start: $(counter)"
sleep 1
[ "$(counter)" = "0.00" ] || fail "the counter runs on after the loss: $(counter)"
send_keys Enter
sleep 0.3
screen | grep -qF "The sound device was lost" && fail "the message does not go with Enter"

# 1b. Play while the server is gone: the driver's text, then plain words.
press $play
wait_for "KDAC driver is not open"
expect_screen "The sound device could not be opened. Is the sound server running?"
expect_screen "Start PulseAudio or PipeWire (or set SDL_AUDIODRIVER), or choose"
send_keys Enter

# 2. The server comes back: Play plays again, from the start.
server
keep_busy play 44100 2
capture play.monitor s16le 44100 2 "$work/again.raw"
wait_growing "$work/again.raw"
press $play
counter_moves
sleep 1.5
press $stop
sleep 0.3
stop_pid "$capture_pid"
check_plays_from_start "$work/again.raw" 44100

# 2b. The program suspended with Ctrl+Z while it plays, its sound threads with it, and brought
# back with fg: that is no lost device, and the play goes on.
press $play
counter_moves
sleep 1
send_keys C-z
wait_for "Stopped"
sleep 1.5
send_keys "fg" Enter
wait_for " Korvane Sonitrek - long.wav"
sleep 1.5
screen | grep -qF "The sound device" && fail "a suspended program was taken for a lost device"
before_stop="$(counter)"
sleep 0.5
[ "$(counter)" != "$before_stop" ] || fail "the play did not go on after fg"
press $stop
# The shell has already reported the suspended job's end: File > Exit, then a new start.
send_keys M-f
wait_for "║ Exit       ║"
send_keys x
for _ in $(seq 100); do [ -z "$(program_pid)" ] && break; sleep 0.05; done
[ -z "$(program_pid)" ] || fail "the program did not end"
start_program long.wav
wait_for " Korvane Sonitrek - long.wav"

# 3. Killed while recording what is played into feed: the recording keeps what was captured.
pacat -p -d feed --raw --format=s16le --rate=44100 --channels=2 <"$run/long.wav.raw" 2>/dev/null &
helper_pids+=("$!")
sleep 0.5
before="$(find "$work" -name 'stk*' | sort)"
press $record
sleep 0.3
press $play   # recording
counter_moves
sleep 2
killed="$(now_ms)"
kill_server
wait_lost "$killed" "The sound device was lost; the recording was kept ("
shown="$(screen | sed -n 's/.*the recording was kept (\([0-9.]*\) s).*/\1/p' | head -1)"
send_keys Enter
recording="$(comm -13 <(echo "$before") <(find "$work" -name 'stk*' | sort) | head -1)"
[ -n "$recording" ] || fail "no recording was made"
check_recording "$recording" "$shown"

# 4. The server comes back: Record records again (the kept recording is not saved).
server
press $record
wait_for "Save changes?"
send_keys n
sleep 0.3
press $play
counter_moves
sleep 1
press $stop
for _ in $(seq 50); do
  case "$(duration)" in 0.00|"") sleep 0.1 ;; *) break ;; esac
done
python3 -c "import sys; sys.exit(0 if float(sys.argv[1] or 0) >= 0.5 else 1)" "$(duration)" ||
  fail "the recording after the restart holds $(duration) s"
screen | grep -qF "The sound" && fail "a message came after a recording that went well"

# 5. The server hangs while recording: nothing is captured any more, and the program ends the
# recording as for a lost device, keeping what it had.
pacat -p -d feed --raw --format=s16le --rate=44100 --channels=2 <"$run/long.wav.raw" 2>/dev/null &
helper_pids+=("$!")
sleep 0.5
before="$(find "$work" -name 'stk*' | sort)"
press $record
wait_for "Save changes?"
send_keys n
sleep 0.3
press $play
counter_moves
sleep 1.5
stopped="$(now_ms)"
kill -STOP "${server_pids[0]}"
wait_lost "$stopped" "The sound device was lost; the recording was kept ("
shown="$(screen | sed -n 's/.*the recording was kept (\([0-9.]*\) s).*/\1/p' | head -1)"
send_keys Enter
kill_server
recording="$(comm -13 <(echo "$before") <(find "$work" -name 'stk*' | sort) | head -1)"
[ -n "$recording" ] || fail "no recording was made"
check_recording "$recording" "$shown"
exit_program_without_saving

# 6. PipeWire, through SDL's PipeWire back end: killed while playing, then started again.
pipewire_up() {
  start_pipewire || return 1
  pactl load-module module-null-sink sink_name=play rate=44100 channels=2 >/dev/null
  pactl set-default-sink play
}
if pipewire_up; then
  send_keys "export PIPEWIRE_RUNTIME_DIR='$sound_dir/runtime'" Enter
  AUDIO=pipewire
  start_program long.wav
  wait_for " Korvane Sonitrek - long.wav"
  press $play
  counter_moves
  sleep 3
  killed="$(now_ms)"
  kill_server
  wait_lost "$killed" "The sound device was lost; playback stopped."
  send_keys Enter
  pipewire_up || fail "PipeWire did not start again"
  press $play
  counter_moves
  sleep 0.5
  screen | grep -qF "The sound device" && fail "after PipeWire started again the play did not go on"
  exit_program
else
  echo "PipeWire could not be started here: its part of this test did not run"
fi
echo "sound server lost e2e: ok"
