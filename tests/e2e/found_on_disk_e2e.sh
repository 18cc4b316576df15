#!/usr/bin/env bash
# What the program finds on disk is trusted only as far as it made it, in a real terminal:
# - a planted run file (an unpacked archive) removes none of the files it names that are not a
#   partial copy of its own run's save, as the user and, when run as root, as another user;
# - an idle run hung up or killed leaves nothing that is offered;
# - work recovered after a kill -9 with a file named on the command line is shown first, under
#   its own name, and one question names both: "no" and Escape keep the work, "yes" opens the
#   file and leaves the work to Undo;
# - two programs saving one file: the second asks before replacing the first one's save;
# - a work directory that is gone: Save As "mine" lands in the start directory;
# - a writable file in a directory that refuses new files is saved after a question.
# The first three run under two terminal types.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }

offer="Unsaved work from an earlier run was found"
save() {
  send_keys M-f
  wait_for "║ Save As"
  send_keys s
}
# Ends the newest program with the signal and waits for the shell's prompt.
kill_program() {
  local pid
  pid="$(program_pid)"
  [ -n "$pid" ] || fail "no program to end"
  kill "-$1" "$pid"
  wait_process_ends "$pid"
  wait_for "PROGRAM-EXIT="
}
# A configuration with the temp directory, the work directory, WAV 11025 Hz 8-bit mono, where
# the program reads it: under the given configuration directory, $work/config unless told.
write_config() {
  python3 - "$1" "$2" "${3:-$work/config}/sonitrek/dstk.cfg" <<'EOF'
import struct, sys, os
temp, workdir = sys.argv[1].encode(), sys.argv[2].encode()
image = bytearray(317)
image[3] = 1
image[11:11 + len(temp)] = temp
image[155:155 + len(workdir)] = workdir
image[299:309] = struct.pack('<IHHH', 11025, 8, 0, 1)
for path in sys.argv[3:]:
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, 'wb').write(image)
EOF
}
frames() { soxi -s "$1" 2>/dev/null || echo none; }
export_env() { send_keys "export TERM=$1 XDG_CONFIG_HOME='$work/config' XDG_CACHE_HOME='$work/cache'" Enter; }

sox -n -r 11025 -b 8 -c 1 "$run/take.wav" synth 2 sine 440
# run/ is the temp directory, where run files are looked for, whatever the default is.
write_config "$run/" "$run/"
start_shell

for term in xterm-256color tmux-256color; do
  export_env "$term"

  # A planted run file naming a file of the user, a file with a partial copy's name in a
  # directory the run file does not list, and a link under a partial copy's name.
  mkdir -p "$work/home" "$work/other"
  echo "the user's song" > "$work/home/song.wav"
  echo "not a copy" > "$work/other/.song.wav.sonitrek-partial-Ab3dE9"
  ln -sf "$work/home/song.wav" "$work/home/.song.wav.sonitrek-partial-Zz0912"
  printf 'sonitrek run 1\npartial %s\nsaved %s\npartial %s\npartial %s\nend\n' "$work/home/song.wav" "$work/home/" \
    "$work/other/.song.wav.sonitrek-partial-Ab3dE9" "$work/home/.song.wav.sonitrek-partial-Zz0912" > "$run/.stkZZZZZZ.run"
  start_program take.wav
  wait_for " Korvane Sonitrek - take.wav"
  exit_program
  [ "$(cat "$work/home/song.wav")" = "the user's song" ] || fail "$term: the planted run file removed song.wav"
  [ "$(cat "$work/other/.song.wav.sonitrek-partial-Ab3dE9")" = "not a copy" ] || fail "$term: a file outside the run's directories went"
  [ -L "$work/home/.song.wav.sonitrek-partial-Zz0912" ] || fail "$term: the link went"
  [ "$(run_names)" = "take.wav" ] || fail "$term: left after the planted run: $(run_names)"
  rm -rf "$work/home" "$work/other"

  # Idle runs ended by a hang-up and by kill -9 leave nothing that is offered.
  for signal in HUP KILL; do
    start_program
    wait_for "Duration: 0.00  sec"
    kill_program "$signal"
    start_program
    wait_for "Duration: 0.00  sec"
    screen | grep -qF "$offer" && fail "$term: an idle run ended by $signal was offered"
    exit_program
    [ "$(run_names)" = "take.wav" ] || fail "$term: an idle run ended by $signal left: $(run_names)"
  done

  # Unsaved work killed, then a start with take.wav named: the work shows first under its own
  # name, and the question about take.wav has "no" highlighted.
  for answer in Enter Escape yes; do
    start_program
    wait_for "Duration: 0.00  sec"
    insert_silence 3.00
    wait_for "Duration: 3.00  sec"
    kill_program KILL
    start_program take.wav
    wait_for "$offer (3.00 sec)."
    send_keys Enter
    wait_for "Recovered work (3.00 sec) is open. Open take.wav instead and discard it?"
    expect_screen " Korvane Sonitrek - recovered work (3.00 sec)"
    expect_screen "Duration: 3.00  sec"
    if [ "$answer" = yes ]; then
      send_keys Up Enter
      wait_for " Korvane Sonitrek - take.wav"
      wait_for "Duration: 2.00  sec"
      # The work stays behind the file: Undo brings it back.
      send_keys M-e
      wait_for "║ Undo "
      send_keys u
      wait_for "Duration: 3.00  sec"
    else
      send_keys "$answer"
      for _ in $(seq 50); do screen | grep -qF "Open take.wav instead" || break; sleep 0.1; done
      expect_screen " Korvane Sonitrek - recovered work (3.00 sec)"
      expect_screen "Duration: 3.00  sec"
    fi
    screen | grep -qF "Save changes?" && fail "$term: Save changes? came up before the work was seen"
    # The recovered work is on screen in each case (after "yes", brought back by Undo) and in
    # no file: Exit asks about it.
    send_keys M-f
    wait_for "║ Exit       ║"
    send_keys x
    for _ in $(seq 100); do screen | grep -qF -e "Save changes?" -e "PROGRAM-EXIT=" && break; sleep 0.1; done
    screen | grep -qF "Save changes?" || fail "$term: Exit did not ask about the recovered work ($answer)"
    send_keys Down Enter
    wait_for "PROGRAM-EXIT=0"
    [ "$(frames "$run/take.wav")" = 22050 ] || fail "$term: take.wav changed"
    [ "$(run_names)" = "take.wav" ] || fail "$term: after \"$answer\": $(run_names)"
  done
done

# The planted run file as another user (root is the user who runs the tests): that user's own
# files are what a planted run file could reach.
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || { echo "setpriv is needed" >&2; exit 1; }
  chmod 0755 "$work" "$bin"
  mkdir -p "$work/nb/home" "$work/nb/other" "$work/nb/start"
  echo "the user's song" > "$work/nb/home/song.wav"
  echo "not a copy" > "$work/nb/other/.song.wav.sonitrek-partial-Ab3dE9"
  printf 'sonitrek run 1\npartial %s\nsaved %s\npartial %s\nend\n' "$work/nb/home/song.wav" "$work/nb/home/" \
    "$work/nb/other/.song.wav.sonitrek-partial-Ab3dE9" > "$work/nb/start/.stkZZZZZZ.run"
  write_config "$work/nb/start/" "$work/nb/start/" "$work/nb"
  chown -R 65534:65534 "$work/nb"
  tmux send-keys -t "$session" "clear; cd '$work/nb/start'; setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent XDG_CONFIG_HOME='$work/nb' XDG_CACHE_HOME='$work/nb' SDL_AUDIODRIVER=dummy '$bin/sonitrek'; echo PROGRAM-EXIT''=\$?; cd '$run'" Enter
  wait_for "Duration: 0.00  sec"
  exit_program
  [ "$(cat "$work/nb/home/song.wav")" = "the user's song" ] || fail "as nobody: the planted run file removed song.wav"
  [ "$(cat "$work/nb/other/.song.wav.sonitrek-partial-Ab3dE9")" = "not a copy" ] || fail "as nobody: a file outside the run's directories went"
  [ -z "$(ls -A "$work/nb/start")" ] || fail "as nobody: left after the planted run: $(ls -A "$work/nb/start")"
  rm -rf "$work/nb"
  write_config "$run/" "$run/"
fi

# Two programs open s.wav; the first saves, then the second asks before replacing that save:
# "no" leaves the first one's file and goes to Save As, "yes" replaces it.
cp "$run/take.wav" "$run/s.wav"
first="$session" second="${session}_b"
session="$second"
start_shell
start_program s.wav
wait_for " Korvane Sonitrek - s.wav"
session="$first"
start_program s.wav
wait_for " Korvane Sonitrek - s.wav"
insert_silence 1.00
wait_for "Duration: 3.00  sec"
save
wait_for "Duration: 3.00  sec"
[ "$(frames "$run/s.wav")" = 33075 ] || fail "the first program's save is missing"
session="$second"
insert_silence 2.00
wait_for "Duration: 4.00  sec"
save
wait_for "s.wav was changed by another program since it was opened. Replace it?"
send_keys Enter
wait_for "File name:"
send_keys Escape
[ "$(frames "$run/s.wav")" = 33075 ] || fail "\"no\" replaced the first program's save"
save
wait_for "s.wav was changed by another program since it was opened. Replace it?"
send_keys Up Enter
for _ in $(seq 50); do [ "$(frames "$run/s.wav")" = 44100 ] && break; sleep 0.1; done
[ "$(frames "$run/s.wav")" = 44100 ] || fail "\"yes\" did not save"
exit_program
session="$first"
exit_program
tmux kill-session -t "$second"
rm -f "$run/s.wav"

# The configured work directory is gone: the program starts in the start directory, and a
# Save As of a bare name lands there, not in the temp directory.
mkdir -p "$work/temp"
write_config "$work/temp/" "$work/gone/"
start_program
wait_for "Duration: 0.00  sec"
insert_silence 0.50
wait_for "Duration: 0.50  sec"
send_keys M-f
wait_for "║ Save As"
send_keys a
wait_for "File name:"
type_text "mine"
send_keys Enter
wait_for " Korvane Sonitrek - mine.wav"
[ -f "$run/mine.wav" ] || fail "Save As mine did not land in the start directory"
[ -e "$work/temp/mine.wav" ] && fail "Save As mine landed in the temp directory"
exit_program
rm -f "$run/mine.wav" "$work/config/sonitrek/dstk.cfg"

# A file the user may write in a directory that refuses new files: Save asks once, naming the
# risk, and writes the file in place. As root the directory would not refuse: the program then
# runs as nobody, whose file it is not.
mkdir -p "$work/ro"
cp "$run/take.wav" "$work/ro/take.wav"
chmod 0666 "$work/ro/take.wav"
as_user=""
if [ "$(id -u)" = 0 ]; then
  mkdir -p "$work/nobody"
  chown 65534:65534 "$work/nobody"
  chmod 0755 "$work" "$bin" "$run"
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent XDG_CONFIG_HOME=$work/nobody XDG_CACHE_HOME=$work/nobody"
fi
chmod 0555 "$work/ro"
tmux send-keys -t "$session" "clear; cd '$work/ro'; $as_user SDL_AUDIODRIVER=dummy '$bin/sonitrek' take.wav; echo PROGRAM-EXIT''=\$?; cd '$run'" Enter
wait_for " Korvane Sonitrek - take.wav"
insert_silence 1.00
wait_for "Duration: 3.00  sec"
save
wait_for "The directory of take.wav does not allow a new file beside it."
expect_screen "is lost."
send_keys Up Enter
for _ in $(seq 50); do [ "$(frames "$work/ro/take.wav")" = 33075 ] && break; sleep 0.1; done
[ "$(frames "$work/ro/take.wav")" = 33075 ] || fail "the file was not written in place"
exit_program
chmod 0755 "$work/ro"
rm -rf "$work/ro" "$work/nobody"

echo "found on disk e2e: ok"
