#!/usr/bin/env bash
# The user gone while the transport runs: a SIGTERM, a SIGHUP, the terminal closed (the tmux
# server ends) and the terminal closed while hang-ups are ignored (the key wait finds it
# gone), each while recording and while playing. A recording is left a complete file: its
# header describes exactly the samples behind it, sox reads them, they are the captured ones
# from the first on, and they reach at least to shortly before the end. Playback ends with the
# device having received the file's samples in order. The next start offers the unsaved work
# (the recording, or the edited file that was playing) before the file named on the command
# line, which waits behind the work brought back with one question naming both.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

in="$work/audio-in.raw"
out="$work/audio-out.raw"
offer="Unsaved work from an earlier run was found"

# 20 s of 8-bit mono input for the capture device, and a 10 s take.wav to play; no sample is
# 0x80 (the device's silence) and neither repeats, so a gap or a repeat cannot go unseen.
python3 - "$in" "$run/take.wav" "$work/take.raw" <<'PY'
import random, struct, sys
rng = random.Random(11)
open(sys.argv[1], "wb").write(bytes(rng.randrange(1, 128) for _ in range(20 * 11025)))
samples = bytes(rng.randrange(129, 256) for _ in range(10 * 11025))
header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + struct.pack(
    "<IHHIIHH", 16, 1, 1, 11025, 11025, 1, 8) + b"data" + struct.pack("<I", len(samples))
open(sys.argv[2], "wb").write(header + samples)
open(sys.argv[3], "wb").write(samples)
PY

# The seconds the counter beside " Position: " shows (whole part, then hundredths).
position_hundredths() {
  screen | sed -n 's/.* Position: *\([0-9]*\)\.\([0-9]*\).*/\1\2/p' | head -1 | sed 's/^0*//;s/^$/0/'
}
# Waits up to 10 s until the position has passed the given hundredths.
wait_position() {
  for _ in $(seq 100); do
    [ "$(position_hundredths)" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "the position never passed $1 hundredths"
}
# The program started from the shell, as start_program does; with "ignored" it runs under a
# wrapper that ignores SIGHUP (as nohup does), so only the key wait can find the terminal gone.
start_in_shell() {
  local how="$1"; shift
  if [ "$how" = lost ]; then
    send_keys "clear; SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$out' SDL_DISKAUDIOFILEIN='$in' bash -c 'trap \"\" HUP; exec \"$bin/sonitrek\" $*'" Enter
  else
    start_program "$@"
  fi
}
# Ends the program the given way and waits until it is gone; for the signals sent to it, the
# shell shows it ended by that signal.
end_program() {
  local how="$1" pid
  pid="$(program_pid)"
  [ -n "$pid" ] || fail "the program is not running"
  case "$how" in
    TERM) kill -TERM "$pid" ;;
    HUP) kill -HUP "$pid" ;;
    closed|lost)
      if [ "$how" = lost ]; then
        ignored="$(awk '/^SigIgn:/ {print $2}' "/proc/$pid/status")"
        (( 0x$ignored & 1 )) || fail "the wrapper did not leave SIGHUP ignored"
      fi
      end_server ;;
  esac
  wait_process_ends "$pid"
  case "$how" in
    TERM) wait_for "PROGRAM-EXIT="; expect_screen "PROGRAM-EXIT=143" ;;
    HUP) wait_for "PROGRAM-EXIT="; expect_screen "PROGRAM-EXIT=129" ;;
    *) start_shell ;;
  esac
  send_keys "export SDL_DISKAUDIOFILEIN='$in'" Enter
}
# The one temp file the run left beside its run file (fails unless that is all it left
# besides take.wav).
left_file() {
  local names
  [ "$(run_names)" = take.wav ] || fail "the run left files in the start directory: $(run_names)"
  names="$(temp_names)"
  [ "$(echo "$names" | grep -c '^\.stk......\.run$')" = 1 ] || fail "no run file, or more than one: $names"
  [ "$(echo "$names" | grep -c '^stk')" = 1 ] || fail "the run left other files: $names"
  echo "$temp/$(echo "$names" | grep '^stk')"
}
# At the next start with take.wav named, the left work is offered first, with the duration of
# the given samples; "yes" opens it, and the question whether to open take.wav instead comes
# over it. Escape there keeps the work (under its recovered name, with its samples); Exit
# without saving then leaves nothing but take.wav.
offered_before_named_file() {
  local samples="$1" shown
  start_program take.wav
  wait_for "$offer ("
  screen | grep -qF "Korvane Sonitrek - take.wav" && fail "take.wav was opened before the offer"
  shown="$(screen | sed -n 's/.*found (\([0-9]*\.[0-9]*\) sec).*/\1/p' | head -1)"
  python3 -c "import sys; sys.exit(abs(float(sys.argv[1]) - int(sys.argv[2]) / 11025) > 0.0101)" "$shown" "$samples" ||
    fail "the offer shows $shown sec for $samples samples"
  send_keys Enter
  wait_for "is open. Open take.wav instead and discard it?"
  send_keys Escape
  wait_for "# Samples: $samples "
  expect_screen "Korvane Sonitrek - recovered work ($shown sec)"
  exit_program_without_saving
  expect_left take.wav "an exit"
}

start_shell
send_keys "export SDL_DISKAUDIOFILEIN='$in'" Enter

for how in TERM HUP closed lost; do
  # --- Recording.
  start_in_shell "$how"
  wait_for "Duration: 0.00  sec"
  send_keys Right Right Right Enter
  sleep 0.3
  send_keys Left Enter
  wait_position 150
  shown="$(position_hundredths)"
  end_program "$how"
  recording="$(left_file)"
  sox "$recording" -t raw -e unsigned-integer -b 8 "$work/decoded.raw" 2>"$work/sox.err" ||
    fail "$how while recording: sox cannot read the recording: $(cat "$work/sox.err")"
  samples="$(python3 - "$recording" "$in" "$work/decoded.raw" "$shown" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
captured = open(sys.argv[2], "rb").read()
decoded = open(sys.argv[3], "rb").read()
shown = int(sys.argv[4])  # hundredths on the counter just before the end
assert data[:4] == b"RIFF" and data[8:16] == b"WAVEfmt " and data[36:40] == b"data", "not a WAV file"
size = struct.unpack("<I", data[40:44])[0]
assert len(data) == 44 + size + (size & 1), "data size %d, file %d bytes" % (size, len(data))
assert struct.unpack("<I", data[4:8])[0] == len(data) - 8, "RIFF size"
samples = data[44:44 + size]
assert samples == captured[:size], "the samples are not the captured ones"
assert decoded == samples, "sox decodes %d samples, the header describes %d" % (len(decoded), size)
# The capture runs on the same clock as the counter; everything up to a second before the end
# is in the file.
assert size >= (shown - 100) * 11025 // 100, "%d samples after the counter showed %d hundredths" % (size, shown)
print(size)
PY
)" || fail "$how while recording: the recording is not complete"
  offered_before_named_file "$samples"

  # --- Playing an edited file: playback ends where it was, the edit is kept and offered.
  rm -f "$out"
  start_in_shell "$how" take.wav
  wait_for " Korvane Sonitrek - take.wav"
  send_keys M-e
  wait_for "║ Insert Silence "
  send_keys i
  wait_for "Seconds:"
  type_text "0.50"
  send_keys Enter
  wait_for "Duration: 10.50  sec"
  send_keys Right Right Enter
  wait_position 150
  end_program "$how"
  python3 - "$out" "$work/take.raw" <<'PY' || fail "$how while playing: the device did not get the file's samples in order"
import sys
sound = open(sys.argv[1], "rb").read().strip(b"\x80")  # the inserted silence is 0x80 too
take = open(sys.argv[2], "rb").read()
assert len(sound) > 11025 // 2, "only %d samples played" % len(sound)
assert take.startswith(sound), "what was played is not the start of the file"
PY
  edited="$(left_file)"
  [ "$(soxi -s "$edited")" = 115762 ] || fail "$how while playing: the kept file is not the edited one"
  offered_before_named_file 115762
done

echo "user gone e2e: ok"
