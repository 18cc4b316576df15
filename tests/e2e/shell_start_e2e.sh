#!/usr/bin/env bash
# Starting the program with no sound file: the splash, then the main screen with the empty
# working file in the configured format; File > Exit writes the configuration and leaves no
# temporary file. Also --help, --version, a terminal too small, and no sound device.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"

start_shell

# 1. --help and --version print and end with 0, without taking over the terminal.
start_program --help
wait_for "PROGRAM-EXIT=0"
expect_screen "Usage: sonitrek [OPTION]... [SOUND-FILE]"
start_program --version
wait_for "PROGRAM-EXIT=0"
expect_screen "Sonitrek 1.21"

# 2. First run: the splash, then the main screen with the defaults.
start_program
wait_for "│  Korvane Technologies   │"
expect_screen "│    Version 1.21N        │"
wait_for " Korvane Sonitrek"
expect_screen "Duration: 0.00  sec    # Samples: 0    File Size: 44 "
expect_screen "Position: 0.00 "
expect_screen "Sample Rate: 11025 Hz Mono  8 bit"
expect_screen "║       File            Edit           Transforms       Options         ║"
expect_screen "│  Rewind    Fast Forward    Play       Record     Stop     Play Range  │"
expect_screen "║   Start range: 0.00          ║"
screen | grep -qF "Korvane Technologies" && fail "the splash stayed up"
screen | grep -qF "Sonitrek -" && fail "a name in the title with no file"
exit_program
[ "$(config_size)" = 317 ] || fail "dstk.cfg is $(config_size) bytes"
[ "$(config_format)" = "11 2b 00 00 08 00 00 00 01 00" ] || fail "configured format: $(config_format)"
[ -z "$(temp_names)" ] || fail "left behind in the temp directory: $(temp_names)"
[ -z "$(run_names)" ] || fail "left behind in the start directory: $(run_names)"

# 3. A configured format: 22050 Hz 16-bit stereo, kept across the run.
printf '\x22\x56\x00\x00\x10\x00\x01\x00' | dd of="$config" bs=1 seek=299 conv=notrunc status=none
start_program
wait_for " Korvane Sonitrek"
expect_screen "Duration: 0.00  sec    # Samples: 0    File Size: 44 "
expect_screen "Sample Rate: 22050 Hz Stereo  16 bit"
exit_program
[ "$(config_format)" = "22 56 00 00 10 00 01 00 01 00" ] || fail "format not kept: $(config_format)"
[ -z "$(temp_names)" ] || fail "left behind in the temp directory: $(temp_names)"
[ -z "$(run_names)" ] || fail "left behind in the start directory: $(run_names)"

# 4. No sound device: its message once after the splash, then the program runs.
AUDIO=no-such-audio-driver start_program
wait_for "Could not load Audio Driver"
screen | grep -qF "Korvane Technologies" && fail "the message came before the splash had gone"
send_keys Enter
wait_for " Korvane Sonitrek"
expect_screen "Duration: 0.00  sec"
exit_program

# 5. A terminal smaller than 80 x 24.
start_shell 79 25
start_program
wait_for "PROGRAM-EXIT=255"
expect_screen " Could not initialize display."
expect_screen "80 columns by 24 rows"

echo "start e2e: ok"
