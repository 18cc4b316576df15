#!/usr/bin/env bash
# The command line of the real program, in a terminal. Each case of the table gives the exit
# status, what reaches standard output and what reaches standard error (one line for a usage
# error); none of them opens the screen: nothing but those texts reaches the terminal, and no
# file is made. Then the names the screen opens with and tells about: a name after "--" that
# starts with "-", a directory and a file the user may not read (as another user), each named
# for what it is, on terminals of two types.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"

probe="$work/probe"
mkdir -p "$probe"
usage="(usage: sonitrek [-h] [-V] [--] [SOUND-FILE])"
version="$("$program" --version)"
help_first="Usage: sonitrek [OPTION]... [SOUND-FILE]"

# Every file and directory under run/ and the user's directories.
written() { (cd "$work" && find run home config cache -mindepth 1 2>/dev/null | sort | tr '\n' ' '); }

# One case: the arguments (as typed on the command line), the exit status, the first line of
# standard output ("" for none) and standard error's whole text ("" for none). Standard output
# goes to the terminal unless the arguments redirect it; standard error goes to a file.
answers() {
  local args="$1" status="$2" out_first="$3" err="$4" log rest between
  rm -f "$probe"/*
  send_keys "clear" Enter
  for _ in $(seq 100); do screen | grep -qF "PROGRAM-EXIT=" || break; sleep 0.05; done
  tmux pipe-pane -t "$session" "cat >> '$probe/pane.log'"
  # The markers are split on the command line so that only the echo's output reads them.
  type_text "echo RUN''-START; '$bin/sonitrek' $args 2> '$probe/err'; rc=\$?; echo RUN''-END; echo PROGRAM-EXIT''=\$rc"
  send_keys Enter
  wait_for "PROGRAM-EXIT="
  for _ in $(seq 100); do grep -qF "PROGRAM-EXIT=" "$probe/pane.log" 2>/dev/null && break; sleep 0.05; done
  tmux pipe-pane -t "$session"
  screen | grep -qF "PROGRAM-EXIT=$status" || fail "[$args]: the exit status is not $status: $(screen | grep PROGRAM-EXIT)"
  log="$(cat "$probe/pane.log")"
  rest="${log#*RUN-START$'\r\n'}"
  between="${rest%%RUN-END*}"
  [ "$between" != "$rest" ] && [ "$rest" != "$log" ] || fail "[$args]: no markers in the terminal's output"
  [[ "$between" != *$'\e'* ]] || fail "[$args]: the screen was opened (escape sequences reached the terminal)"
  if [ -z "$out_first" ]; then
    [ -z "$between" ] || fail "[$args]: standard output got $(printf '%q' "$between")"
  else
    [ "${between%%$'\r\n'*}" = "$out_first" ] || fail "[$args]: standard output begins $(printf '%q' "${between%%$'\r\n'*}")"
  fi
  [ "$(cat "$probe/err"; echo x)" = "${err:+$err$'\n'}x" ] || fail "[$args]: standard error got $(printf '%q' "$(cat "$probe/err")")"
  [ -z "$(written)" ] || fail "[$args]: files were written: $(written)"
}

start_shell
#       arguments                status  standard output   standard error
answers "--help"                 0       "$help_first"     ""
answers "-h"                     0       "$help_first"     ""
answers "--version"              0       "$version"        ""
answers "-V"                     0       "$version"        ""
answers "take.wav --help"        0       "$help_first"     ""
answers "--bogus"                2       ""                "sonitrek: unknown option '--bogus' $usage"
answers "-x take.wav"            2       ""                "sonitrek: unknown option '-x' $usage"
answers "--help=yes"             2       ""                "sonitrek: unknown option '--help=yes' $usage"
answers "a.wav b.wav"            2       ""                "sonitrek: more than one sound file given ('a.wav', 'b.wav', ...) $usage"
answers "-- a.wav -h"            2       ""                "sonitrek: more than one sound file given ('a.wav', '-h', ...) $usage"
answers "''"                     2       ""                "sonitrek: an empty sound file name $usage"
answers "--help > /dev/full"     1       ""                "sonitrek: cannot write the help: No space left on device"
answers "--version >&-"          1       ""                "sonitrek: cannot write the version: Bad file descriptor"

# Names the screen opens with: each is told for what it is, and the program starts with the
# empty working file. (As root, the unreadable file is tried as the user nobody.)
mkdir "$run/takes"
printf 'RIFF' > "$run/secret.wav"
chmod 0 "$run/secret.wav"
for term in xterm-256color screen-256color; do
  for case in dash directory unreadable; do
    as=""
    case "$case" in
      dash) name="-- -h"; told=" Cannot find $run/-h " ;;
      directory) name="takes"; told=" $run/takes is a directory, not a sound file. " ;;
      unreadable)
        name="secret.wav"; told=" Cannot read $run/secret.wav: Permission denied "
        if [ "$(id -u)" = 0 ]; then
          command -v setpriv >/dev/null || continue
          chmod 0755 "$work" "$bin" "$run"
          mkdir -p "$work/nobody"
          chown 65534:65534 "$work/nobody"
          as="setpriv --reuid=65534 --regid=65534 --clear-groups env HOME='$work/nobody' XDG_CONFIG_HOME='$work/nobody/config' XDG_CACHE_HOME='$work/nobody/cache'"
        fi ;;
    esac
    send_keys "clear; $as TERM=$term SDL_AUDIODRIVER=dummy '$bin/sonitrek' $name; echo PROGRAM-EXIT''=\$?" Enter
    wait_for "$told"
    screen | grep -qF "Cannot find" && [ "$case" != dash ] && fail "$term, $case: called missing"
    send_keys Enter
    wait_for "Duration: 0.00  sec"
    screen | grep -qF "Korvane Sonitrek - " && fail "$term, $case: a name in the title"
    exit_program
  done
done
rm -rf "$run/takes" "$work/nobody"
rm -f "$run/secret.wav"
expect_left "" "the runs"

echo "command line e2e: ok"
