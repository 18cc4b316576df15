#!/usr/bin/env bash
# Playback through a real sound server (a private PulseAudio, then PipeWire's PulseAudio layer
# when it can start), checked at the sink's monitor frame by frame: a file of numbered 16-bit
# stereo frames arrives whole, in order, with nothing added or dropped; an 8-bit file played to
# its end arrives exactly, and after its last sample the sink gets 8-bit silence (0x80), never
# a run of 0x00 (full negative level: a click). A sink that asks for its first buffers and then
# for nothing for a while (as sinks that rewind do) plays to the end like any other.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
source "$(dirname "${BASH_SOURCE[0]}")/sound_server_lib.sh"

numbered_wav "$run/stereo.wav" 16 2 44100 88200   # 2 s
numbered_wav "$run/bytes.wav" 8 1 11025 16538     # 1.5 s
numbered_wav "$run/four.wav" 16 2 44100 176400    # 4 s

counter() { screen | sed -n 's/.* Position: \([0-9. ]*[0-9]\).*/\1/p' | head -1; }

# Plays FILE from the start in a fresh program and waits until the play has ended (Auto Rewind
# brings the counter back to 0.00, with nothing said) and the sink has had time for the last
# buffers.
play_through() {
  start_program "$1"
  wait_for " Korvane Sonitrek - $1"
  send_keys Right Right Enter
  moved=""
  for _ in $(seq 60); do
    case "$(counter)" in 0.00|"") sleep 0.05 ;; *) moved=yes; break ;; esac
  done
  [ -n "$moved" ] || fail "the counter did not move while playing $1"
  for _ in $(seq 200); do
    [ "$(counter)" = "0.00" ] && break
    sleep 0.05
  done
  [ "$(counter)" = "0.00" ] || fail "the play of $1 did not end"
  screen | grep -qF "The sound device" && fail "a play that went well was taken for a lost device"
  sleep 0.6
  exit_program
}

# The capture holds silence, then exactly the file's samples, then silence only. For 8-bit
# files, no byte after the last sample is 0x00.
check_capture() {
  python3 - "$1" "$2" "$3" <<'PY' || fail "$4"
import sys
got = open(sys.argv[1], "rb").read()
want = open(sys.argv[2], "rb").read()
bits = int(sys.argv[3])
silence = 0x80 if bits == 8 else 0
at = got.find(want[:64])
if at < 0:
    sys.exit("the first samples never reached the sink")
if any(b != silence for b in got[:at]):
    sys.exit("something other than silence came before the first sample")
piece = got[at:at + len(want)]
if piece != want:
    first = next((i for i, (a, b) in enumerate(zip(piece, want)) if a != b), len(piece))
    sys.exit("the sink got %d of %d bytes as played; the first difference is at byte %d" % (first, len(want), first))
rest = got[at + len(want):]
if len(rest) < 1000:
    sys.exit("the capture ended %d bytes after the last sample" % len(rest))
if bits == 8 and b"\x00" in rest:
    sys.exit("%d bytes of 0x00 after the last sample (a click)" % rest.count(b"\x00"))
if any(b != silence for b in rest):
    sys.exit("something other than silence came after the last sample")
PY
}

# Both files through one server whose sinks are play (s16le 44100 Hz stereo) and bytes (u8
# 11025 Hz mono); $1 names the server in the messages.
play_both() {
  local server="$1"
  graph_rate 44100
  pactl set-default-sink play
  keep_busy play 44100 2
  capture play.monitor s16le 44100 2 "$work/stereo-$server.raw"
  wait_growing "$work/stereo-$server.raw"
  play_through stereo.wav
  stop_pid "$capture_pid"
  check_capture "$work/stereo-$server.raw" "$run/stereo.wav.raw" 16 \
    "$server: the numbered 16-bit frames did not reach the sink as they are in the file"

  graph_rate 11025
  pactl set-default-sink bytes
  keep_busy bytes 11025 1
  capture bytes.monitor u8 11025 1 "$work/bytes-$server.raw"
  wait_growing "$work/bytes-$server.raw"
  play_through bytes.wav
  stop_pid "$capture_pid"
  check_capture "$work/bytes-$server.raw" "$run/bytes.wav.raw" 8 \
    "$server: the 8-bit file did not reach the sink exactly, followed by silence"
  end_sound_helpers
}

# PipeWire runs its whole graph at one rate: it is set to the files' rate, so that nothing is
# resampled on the way (PulseAudio's null sinks each run at their own rate).
graph_rate() { [ -z "${pipewire:-}" ] || server_env pw-metadata -n settings 0 clock.force-rate "$1" >/dev/null; }

start_shell
need_pulse "module-null-sink sink_name=play rate=44100 channels=2 format=s16le norewinds=1" \
  "module-null-sink sink_name=bytes rate=11025 channels=1 format=u8 norewinds=1" \
  "module-null-sink sink_name=rewinding rate=44100 channels=2 format=s16le"
pulse_program
play_both pulseaudio
pactl set-default-sink rewinding
play_through four.wav
end_sound

if start_pipewire; then
  pipewire=yes
  pactl load-module module-null-sink sink_name=play rate=44100 channels=2 format=s16le >/dev/null
  pactl load-module module-null-sink sink_name=bytes rate=11025 channels=1 format=u8 >/dev/null
  play_both pipewire
  end_sound
else
  echo "PipeWire could not be started here: its part of this test did not run"
  end_sound
fi
echo "sound server play e2e: ok"
