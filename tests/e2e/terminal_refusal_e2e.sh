#!/usr/bin/env bash
# Terminals the program refuses: a terminal type terminfo does not know (also one whose name
# holds control characters), an empty or unset TERM, a type that cannot place the cursor, a
# hardcopy type, a type that cannot clear the screen, one that can show the focus neither by
# colours nor by reverse video (vt52), and standard input or output that is not a terminal. Each case must end with
# exit code 255 after writing exactly " Could not initialize display." and the line that names
# the reason to standard error, nothing else and nothing on standard output (no escape
# sequence, so the terminal's screen and modes stay as they were); the terminal's settings
# (stty) must be as before; and no file may be written: no dstk.cfg beside the program or in
# the configuration directories, no temporary file.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v tic >/dev/null || { echo "tic is needed" >&2; exit 1; }

probe="$work/probe"  # this script's own files: the pane's output, stty settings
env_dir="$work/env"  # where the program could put configuration and temporary files
mkdir -p "$probe" "$env_dir/home" "$env_dir/config" "$env_dir/cache" "$env_dir/tmp"
environment="HOME='$env_dir/home' XDG_CONFIG_HOME='$env_dir/config' XDG_CACHE_HOME='$env_dir/cache' TMPDIR='$env_dir/tmp'"

# A printing terminal whose entry also has cursor addressing: refused for the hardcopy flag.
terminfo="$work/terminfo"
printf '%s\n' 'sonitrek-hardcopy|a printing terminal,' \
  '	hc, cols#80, lines#25, bel=^G, cr=\r, cud1=\n, cup=\E[%i%p1%d;%p2%dH,' > "$work/hardcopy.ti"
tic -o "$terminfo" "$work/hardcopy.ti" 2>/dev/null || { echo "tic failed" >&2; exit 1; }
[ -n "$(find "$terminfo" -name sonitrek-hardcopy)" ] || { echo "tic wrote no entry" >&2; exit 1; }
# A screen terminal with cursor addressing and reverse video that has no way to clear.
printf '%s\n' 'sonitrek-noclear|a terminal that cannot clear,' \
  '	cols#80, lines#25, bel=^G, cr=\r, cud1=\n, cup=\E[%i%p1%d;%p2%dH, rev=\E[7m, sgr0=\E[m,' > "$work/noclear.ti"
tic -o "$terminfo" "$work/noclear.ti" 2>/dev/null || { echo "tic failed" >&2; exit 1; }
[ -n "$(find "$terminfo" -name sonitrek-noclear)" ] || { echo "tic wrote no entry" >&2; exit 1; }

# Every file and directory under bin/, run/ and the environment's directories.
written() { (cd "$work" && find bin run env -mindepth 1 | sort | tr '\n' ' '); }
untouched="bin/sonitrek env/cache env/config env/home env/tmp "
[ "$(written)" = "$untouched" ] || { echo "unexpected start: $(written)" >&2; exit 1; }

headline=" Could not initialize display."
not_a_terminal=" Standard input and output must be a terminal."
no_term=" The TERM environment variable does not name the terminal type."

# Shows a text with its control characters, for a failure message.
shown() { printf '%q' "$1"; }

# One case in the tmux pane: how TERM is set (an assignment, or env -u TERM), redirections of
# the program's standard streams, whether the message (on standard error) reaches the terminal
# ("terminal") or a file that standard error is redirected to ("file"), and the line that
# names the reason. Standard output, where it goes to a file, must stay empty.
refused_in_terminal() {
  local name="$1" term="$2" redirect="$3" where="$4" reason="$5"
  local message=$'\n'"$headline"$'\n'"$reason"$'\n'
  rm -f "$probe"/*
  send_keys "clear" Enter
  for _ in $(seq 100); do screen | grep -qF "PROGRAM-EXIT=" || break; sleep 0.05; done
  tmux pipe-pane -t "$session" "cat >> '$probe/pane.log'"
  # The markers are split on the command line so that only the echo's output reads them.
  type_text "stty -g > '$probe/stty.before'; echo RUN''-START; $environment $term '$bin/sonitrek' take.wav $redirect; rc=\${PIPESTATUS[0]}; echo RUN''-END; stty -g > '$probe/stty.after'; echo PROGRAM-EXIT''=\$rc"
  send_keys Enter
  wait_for "PROGRAM-EXIT="
  for _ in $(seq 100); do grep -qF "PROGRAM-EXIT=" "$probe/pane.log" 2>/dev/null && break; sleep 0.05; done
  tmux pipe-pane -t "$session"
  screen | grep -qF "PROGRAM-EXIT=255" || fail "$name: the exit code is not 255"

  # What reached the terminal between the markers (the terminal turns each "\n" into "\r\n").
  local log rest between expected=""
  log="$(cat "$probe/pane.log")"
  rest="${log#*RUN-START$'\r\n'}"
  [ "$rest" != "$log" ] || fail "$name: no start marker in the terminal's output"
  between="${rest%%RUN-END*}"
  [ "$between" != "$rest" ] || fail "$name: no end marker in the terminal's output"
  [ "$where" = terminal ] && expected="${message//$'\n'/$'\r\n'}"
  [ "$between" = "$expected" ] ||
    fail "$name: the terminal got $(shown "$between"), not $(shown "$expected")"
  if [ "$where" = file ]; then
    [ "$(cat "$probe/err"; echo x)" = "${message}x" ] ||
      fail "$name: standard error got $(shown "$(cat "$probe/err")")"
  fi
  [ ! -s "$probe/out" ] || fail "$name: standard output got $(shown "$(cat "$probe/out")")"
  cmp -s "$probe/stty.before" "$probe/stty.after" ||
    fail "$name: the terminal's settings changed: $(cat "$probe/stty.before") to $(cat "$probe/stty.after")"
  [ "$(written)" = "$untouched" ] || fail "$name: files were written: $(written)"
}

start_shell
#                   case                         TERM                                         redirections            message to  reason
refused_in_terminal "unknown type"               "TERM=no-such-terminal"                      ""                      terminal    ' The terminal type "no-such-terminal" (TERM) is not known on this system.'
refused_in_terminal "control characters in TERM" "TERM=\$'\\e[2J\\a'"                        ""                      terminal    ' The terminal type "␛[2J␇" (TERM) is not known on this system.'
refused_in_terminal "empty TERM"                 "TERM="                                      ""                      terminal    "$no_term"
refused_in_terminal "unset TERM"                 "env -u TERM"                                ""                      terminal    "$no_term"
refused_in_terminal "no cursor addressing"       "TERM=dumb"                                  ""                      terminal    ' The terminal type "dumb" (TERM) cannot place the cursor.'
refused_in_terminal "hardcopy"                   "TERMINFO='$terminfo' TERM=sonitrek-hardcopy" ""                     terminal    ' The terminal type "sonitrek-hardcopy" (TERM) cannot place the cursor.'
refused_in_terminal "no clear"                   "TERMINFO='$terminfo' TERM=sonitrek-noclear" ""                      terminal    ' The terminal type "sonitrek-noclear" (TERM) cannot clear the screen.'
refused_in_terminal "no highlight (vt52)"        "TERM=vt52"                                  ""                      terminal    ' The terminal type "vt52" (TERM) cannot highlight: it has neither colours nor reverse video.'
refused_in_terminal "input not a terminal"       "TERM=xterm-256color"                        "< /dev/null"           terminal    "$not_a_terminal"
refused_in_terminal "output not a terminal"      "TERM=xterm-256color"                        "> '$probe/out'"        terminal    "$not_a_terminal"
refused_in_terminal "output to a pipe"           "TERM=xterm-256color"                        "| cat > '$probe/out'"  terminal    "$not_a_terminal"
refused_in_terminal "errors to a file"           "TERM=dumb"                                  "2> '$probe/err'"       file        ' The terminal type "dumb" (TERM) cannot place the cursor.'

# Neither is a terminal: no tmux at all, and nothing on standard output.
rc=0
(cd "$run" && env HOME="$env_dir/home" XDG_CONFIG_HOME="$env_dir/config" XDG_CACHE_HOME="$env_dir/cache" \
  TMPDIR="$env_dir/tmp" TERM=xterm-256color "$bin/sonitrek" take.wav < /dev/null > "$probe/out" 2> "$probe/err") || rc=$?
[ "$rc" = 255 ] || fail "neither a terminal: exit code $rc"
[ "$(cat "$probe/err"; echo x)" = $'\n'"$headline"$'\n'"$not_a_terminal"$'\n'x ] ||
  fail "neither a terminal: standard error got $(shown "$(cat "$probe/err")")"
[ ! -s "$probe/out" ] || fail "neither a terminal: standard output got $(shown "$(cat "$probe/out")")"
[ "$(written)" = "$untouched" ] || fail "neither a terminal: files were written: $(written)"

echo "terminal refusal e2e: ok"
