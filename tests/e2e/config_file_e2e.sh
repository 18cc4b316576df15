#!/usr/bin/env bash
# The configuration file in the real program. A symbolic link at its name (to a decoy, as a
# planted ../notes.txt would be) is replaced by the configuration and the decoy keeps every
# byte, whether the program ends by File > Exit, a hang-up or a termination. An empty or short
# configuration starts the program as a first start does (WAV, 11025 Hz, 8-bit mono). A
# configured temp directory that is gone is named once, with the default one that is used
# instead, on terminals of two types.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

confdir="$(dirname "$config")"
mkdir -p "$confdir"

start_shell

# 1. A link at the configuration's name, three ways to end.
printf 'my notes\nline two\n' > "$work/notes.txt"
cp "$work/notes.txt" "$work/notes.copy"
for how in exit hangup term; do
  rm -f "$config"
  ln -s ../../notes.txt "$config"
  start_program
  wait_for "Duration: 0.00  sec"
  case "$how" in
    exit) exit_program ;;
    hangup | term)
      pid="$(program_pid)"
      if [ "$how" = hangup ]; then kill -HUP "$pid"; else kill -TERM "$pid"; fi
      wait_process_ends "$pid"
      wait_for "PROGRAM-EXIT=" ;;
  esac
  cmp -s "$work/notes.txt" "$work/notes.copy" || fail "$how: the link's target was written: $(od -c "$work/notes.txt" | head -3)"
  [ ! -L "$config" ] && [ -f "$config" ] || fail "$how: the link at the configuration's name is still there"
  [ "$(config_size)" = 317 ] || fail "$how: the configuration is $(config_size) bytes"
  [ "$(ls -A "$confdir")" = dstk.cfg ] || fail "$how: the configuration's directory holds $(ls -A "$confdir")"
  expect_left "" "$how"
done

# 2. An empty and a short configuration: a first start, so new files are WAV.
for size in 0 100; do
  head -c "$size" /dev/zero > "$config"
  start_program
  wait_for "Duration: 0.00  sec"
  expect_screen "Sample Rate: 11025 Hz Mono  8 bit"
  [ "$(temp_names_while_running | grep -c '^stk')" = 1 ] || fail "$size bytes: no working file in $temp: $(temp_names)"
  [ "$(head -c 4 "$temp"/stk*)" = RIFF ] || fail "$size bytes: the new working file is not a WAV file"
  exit_program
  [ "$(config_format)" = "11 2b 00 00 08 00 00 00 01 00" ] || fail "$size bytes: configured format $(config_format)"
done

# 3. A configured temp directory that is gone: one notice naming it and the one used.
python3 - "$config" "$work/gone/" "$run/" <<'PY'
import sys
path, gone, run = sys.argv[1:]
b = bytearray(open(path, "rb").read())
b[11:155] = gone.encode().ljust(144, b"\0")
b[155:299] = run.encode().ljust(144, b"\0")
open(path, "wb").write(b)
PY
cp "$config" "$work/gone.cfg"
for term in xterm-256color screen-256color; do
  cp "$work/gone.cfg" "$config"
  send_keys "clear; TERM=$term SDL_AUDIODRIVER=dummy '$bin/sonitrek'; echo PROGRAM-EXIT''=\$?" Enter
  wait_for "The temp directory"
  expect_screen "$work/gone/"
  expect_screen "cannot be used. Working copies go to"
  expect_screen "$temp/"
  expect_screen "until another is chosen in Options > Set up."
  send_keys Enter
  wait_for "Duration: 0.00  sec"
  screen | grep -qF "The temp directory" && fail "$term: the notice stayed or came again"
  [ "$(temp_names_while_running | grep -c '^stk')" = 1 ] || fail "$term: no working file in $temp"
  exit_program
  stored="$(python3 -c 'import sys; print(open(sys.argv[1], "rb").read()[11:155].split(b"\0")[0].decode())' "$config")"
  [ "$stored" = "$temp/" ] || fail "$term: the temp directory stored is $stored, not the one used"
done
expect_left "" "the runs"

echo "config file e2e: ok"
