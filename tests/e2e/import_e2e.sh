#!/usr/bin/env bash
# Files from other programs in the real program, under two terminal types:
# - a 24-bit stereo WAV with a title (ffmpeg) is offered as a converted copy by a question that
#   names its format and what the copy drops; the copy shows its own figures; File > Save over
#   the original asks what will be lost with "no" chosen, so Enter, or Escape, keeps the
#   original byte for byte;
# - an AAC file in M4A (ffmpeg) opens through FFmpeg; Cut + Save As gives a WAV file that sox
#   reads with the copy's rate, channels and length;
# - a 6-channel WAV (sox) offers the mix-downs and two channels by number; the title says what
#   was taken;
# - a mu-law WAV (sox) opens as it is; Cut offers a 16-bit PCM copy and is done on it;
# - a file that is no sound at all is called corrupt at once.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed" >&2; exit 1; }

tone="aevalsrc=0.5*cos(2*PI*440*t)|0.4*cos(2*PI*660*t)"
# 3 s at 48000 Hz, 24 bits, stereo, with a LIST/INFO title: 144000 frames.
ffmpeg -v error -y -f lavfi -i "$tone:s=48000:d=3" -c:a pcm_s24le -fflags +bitexact -metadata title="Take 1" \
  "$run/take.wav"
before="$(md5sum < "$run/take.wav")"
# 2 s of AAC at 44100 Hz, stereo.
ffmpeg -v error -y -f lavfi -i "$tone:s=44100:d=2" -c:a aac "$run/phone.m4a"
# 1 s of 6 channels at 8000 Hz; 1 s of mu-law at 8000 Hz.
sox -n -r 8000 -b 16 -c 6 "$run/six.wav" synth 1 sine 440
sox -n -r 8000 -c 1 -e mu-law "$run/law.wav" synth 1 sine 440
law_before="$(md5sum < "$run/law.wav")"
start_shell

for term in xterm-256color tmux-256color; do
  send_keys "export TERM=$term" Enter

  # The question names 24-bit and the title; Enter converts.
  start_program take.wav
  wait_for "This file is 24-bit PCM WAV, 48000 Hz, stereo, with a title."
  expect_screen "A copy holds its sound rounded to 16 bits, but not the title."
  expect_screen "Do you want to convert a copy of it?"
  expect_screen " yes (convert a copy)            "
  expect_screen " cancel (do NOT load this file)  "
  screen | grep -qF "in a format that Sonitrek does not edit" && fail "[$term] the old question was asked"
  # A file libsndfile reads never loads FFmpeg's libraries.
  ! grep -q libavformat "/proc/$(program_pid)/maps" || fail "[$term] FFmpeg was loaded for a file libsndfile reads"
  send_keys Enter
  wait_for " Korvane Sonitrek - take.wav"
  expect_screen "Duration: 3.00  sec    # Samples: 144000"
  expect_screen "Sample Rate: 48000 Hz Stereo  16 bit"

  # File > Save: the name is offered; taking it asks the loss question, whose chosen answer is
  # "no": Enter goes back to the name. Escape at the question does too.
  for answer in Enter Escape; do
    send_keys M-f
    wait_for "║ Save       ║"
    send_keys s
    wait_for "File name:"
    expect_screen "take."
    send_keys Enter
    wait_for "Replace the original take.wav with this copy?"
    expect_screen "This copy holds its sound rounded to 16 bits, but not the title."
    screen | grep -qF "Overwrite existing file?" && fail "[$term] the plain overwrite question was asked"
    send_keys "$answer"
    wait_for "File name:"
    send_keys Escape
    wait_for " Korvane Sonitrek - take.wav"
    [ "$(md5sum < "$run/take.wav")" = "$before" ] || fail "[$term] take.wav was replaced after $answer"
  done
  exit_program_without_saving
  [ "$(md5sum < "$run/take.wav")" = "$before" ] || fail "[$term] take.wav was changed"

  # Six channels: two of them by number, the third for the left and the fifth for the right.
  start_program six.wav
  wait_for "This file is 16-bit PCM WAV, 8000 Hz, 6 channels."
  expect_screen " stereo: mix all channels down   "
  expect_screen " mono: mix all channels down     "
  expect_screen " two channels, chosen by number  "
  send_keys t
  wait_for "Which channel goes to the left?"
  send_keys 3
  wait_for "Which channel goes to the right?"
  send_keys 5
  wait_for " Korvane Sonitrek - six.wav (channels 3+5 of 6)"
  expect_screen "Duration: 1.00  sec    # Samples: 8000"
  expect_screen "Sample Rate: 8000 Hz Stereo  16 bit"
  exit_program_without_saving
  [ "$(run_names)" = "$(printf '%s\n' law.wav phone.m4a six.wav take.wav | sort)" ] ||
    fail "[$term] the start directory holds: $(run_names)"
done

# AAC in M4A through FFmpeg: 2 s, the last AAC frame of 1024 decoded whole.
start_program phone.m4a
wait_for "This file is AAC in an M4A file, 44100 Hz, stereo."
expect_screen "A copy holds its sound decoded to 16-bit PCM."
grep -q libavformat "/proc/$(program_pid)/maps" || fail "FFmpeg's libraries were not loaded for the AAC file"
send_keys Enter
wait_for " Korvane Sonitrek - phone.m4a"
expect_screen "Sample Rate: 44100 Hz Stereo  16 bit"
frames="$(screen | sed -n 's/.*# Samples: \([0-9]*\).*/\1/p' | head -1)"
[ "$frames" -ge 88200 ] && [ "$frames" -lt $((88200 + 1024)) ] || fail "the copy holds $frames frames"
# Cut 0.50 s to 1.00 s (22050 frames), then Save As cut.wav.
type_range 0.50 1.00
send_keys M-e
wait_for "║ Cut "
send_keys t
wait_for "# Samples: $((frames - 22050))"
send_keys M-f
wait_for "║ Save As    ║"
send_keys a
wait_for "File name:"
type_text "cut.wav"
send_keys Enter
wait_for " Korvane Sonitrek - cut.wav"
[ "$(soxi -r "$run/cut.wav")" = 44100 ] || fail "sox reads cut.wav at $(soxi -r "$run/cut.wav") Hz"
[ "$(soxi -c "$run/cut.wav")" = 2 ] || fail "sox reads $(soxi -c "$run/cut.wav") channels"
[ "$(soxi -s "$run/cut.wav")" = $((frames - 22050)) ] || fail "sox reads $(soxi -s "$run/cut.wav") samples"
exit_program
rm "$run/cut.wav"

# mu-law, opened as it is: Cut offers the copy; yes, and the Cut is done on it.
start_program law.wav
wait_for " Korvane Sonitrek - law.wav"
expect_screen "# Samples: 8000"
type_range 0.25 0.50
send_keys M-e
wait_for "║ Cut "
send_keys t
wait_for "Compressed file - cannot edit. Convert a copy to 16-bit PCM to edit it?"
send_keys y
wait_for "# Samples: 6000"
expect_screen "Sample Rate: 8000 Hz Mono  16 bit"
[ "$(md5sum < "$run/law.wav")" = "$law_before" ] || fail "law.wav was changed by the conversion"
exit_program_without_saving
[ "$(md5sum < "$run/law.wav")" = "$law_before" ] || fail "law.wav was changed"
[ -z "$(temp_names)" ] || fail "the temp directory holds: $(temp_names)"
[ "$(run_names)" = "$(printf '%s\n' law.wav phone.m4a six.wav take.wav | sort)" ] ||
  fail "the start directory holds: $(run_names)"

# Not a sound file: no conversion is offered, nothing is loaded, nothing is named.
printf 'these are my notes\n' > "$run/notes.wav"
start_program notes.wav
wait_for "Corrupt file - cannot open"
screen | grep -qF "convert" && fail "a conversion was offered for a text file"
send_keys Enter
wait_for " Korvane Sonitrek"
screen | grep -qF "Sonitrek -" && fail "the file that failed to open is in the title"
exit_program
[ "$(cat "$run/notes.wav")" = "these are my notes" ] || fail "notes.wav was changed"

echo "import e2e: ok"
