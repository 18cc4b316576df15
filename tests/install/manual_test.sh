#!/usr/bin/env bash
# The installed manual page against the program: every key in the README's table of keys is
# in the page's KEYS, and the page's EXIT STATUS lists exactly the statuses the program ends
# with: each one produced here by the installed program (File > Exit, --help to a full disk,
# an unknown option, a terminal that cannot place the cursor, a hang-up, an interrupt and a
# termination sent to it), and each status the program's code names.
# Arguments: the cmake program, the build directory, the source directory.
set -euo pipefail
cmake="$1"
build="$2"
source_dir="$3"
work="$(mktemp -d)"
session="sonitrek_manual_$$"
source "$source_dir/tests/e2e/tmux_socket_lib.sh"
trap 'end_tmux; rm -rf "$work"' EXIT

source "$source_dir/tests/e2e/screen_lib.sh"

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
program="$prefix/bin/sonitrek"
# Wide enough that no entry is broken across lines or hyphenated.
MANWIDTH=400 MANPAGER=cat man -l "$prefix/share/man/man1/sonitrek.1" 2>/dev/null > "$work/page.txt"
# A section of the rendered page: from its heading to the next one.
section() { awk -v name="$1" '/^[A-Z]/ { on = ($0 == name) } on' "$work/page.txt"; }
section "KEYS" > "$work/keys.txt"
section "EXIT STATUS" > "$work/exit.txt"
[ -s "$work/keys.txt" ] && [ -s "$work/exit.txt" ] || fail "the page has no KEYS or no EXIT STATUS"

# 1. The README's keys: the first cell of each row of the table under "## Keys", split at its
# commas, slashes and "or"s into the keys it names (each part's key: a function key, a key
# with Alt, Ctrl or Shift, a named key such as Enter, or a single character), each of which
# the page's KEYS must name as a word of its own.
python3 - "$source_dir/README.md" "$work/keys.txt" <<'PY' || fail "the manual page lacks keys of the README"
import re, sys
readme = open(sys.argv[1], encoding="utf-8").read()
keys_text = open(sys.argv[2], encoding="utf-8").read()
table = readme.split("\n## Keys\n", 1)[1]
rows = [line for line in table.split("\n## ", 1)[0].splitlines() if line.startswith("|")]
assert len(rows) > 2, "no table of keys in the README"
missing = []
for row in rows[2:]:  # after the heading row and its rule
    cell = row.split("|")[1].strip().replace("`", "")
    for part in re.split(r",? or |, | / ", cell):
        key = re.match(r"F\d+|(?:Alt|Ctrl|Shift)\+\S+|[A-Z][a-z]+|\S", part.strip())
        if not key:
            continue
        word = r"(?<![\w+])" + re.escape(key.group(0)) + (r"(?!\w)" if key.group(0)[-1].isalnum() else "")
        if not re.search(word, keys_text):
            missing.append(key.group(0))
if missing:
    print("missing: " + ", ".join(missing), file=sys.stderr)
    sys.exit(1)
print("%d rows of keys" % (len(rows) - 2))
PY

# 2. The statuses the program ends with.
mkdir -p "$work/run" "$work/home"
tmux new-session -d -s "$session" -x 80 -y 25 -e LANG=C.UTF-8 -e HOME="$work/home" \
  -e XDG_CONFIG_HOME="$work/config" -e XDG_CACHE_HOME="$work/cache" -e SDL_AUDIODRIVER=dummy "bash --norc --noprofile"
tmux send-keys -t "$session" "cd '$work/run'; echo SHELL''READY" Enter
wait_for "SHELLREADY"
# Runs the program with the given arguments, doing what is told to it once its main screen is
# up ("" for nothing), and prints the status it ended with. (A small wrapper reports it: a
# shell whose job an interrupt ended would end its command line there.)
status_of() {
  local args="$1" act="$2" pid
  tmux send-keys -t "$session" "clear; python3 -c 'import subprocess, sys; r = subprocess.call(sys.argv[1:]); print(\"PROGRAM\" + \"-EXIT=%d\" % (128 - r if r < 0 else r), file=open(\"/dev/tty\", \"w\"))' '$program' $args" Enter
  if [ -n "$act" ]; then
    wait_for "Duration: 0.00  sec"
    pid="$(pgrep -n -f "^$program")"
    case "$act" in
      exit) tmux send-keys -t "$session" M-f; wait_for "║ Exit       ║"; tmux send-keys -t "$session" x ;;
      *) kill "-$act" "$pid" ;;
    esac
  fi
  wait_for "PROGRAM-EXIT="
  screen | sed -n 's/^PROGRAM-EXIT=\([0-9]*\)$/\1/p' | tail -1
}
produced=""
for run in "--version|" "|exit" "--help >/dev/full|" "--bogus|" "|HUP" "|INT" "|TERM"; do
  produced+=" $(status_of "${run%%|*}" "${run#*|}")"
done
produced+=" $(TERM=dumb "$program" 2>/dev/null </dev/null; echo $?)"
# The statuses the code names (app/command_line.h).
named="$(sed -n 's/^constexpr int kExit[A-Za-z]* = \([0-9]*\);.*/\1/p' "$source_dir/app/command_line.h" | tr '\n' ' ')"
[ -n "$named" ] || fail "no exit statuses found in app/command_line.h"
listed="$(sed -n 's/^       \([0-9][0-9]*\)  .*/\1/p' "$work/exit.txt" | sort -n -u | tr '\n' ' ')"
wanted="$(echo $produced $named | tr ' ' '\n' | sort -n -u | tr '\n' ' ')"
[ "$listed" = "$wanted" ] || fail "the page lists the exit statuses $listed; the program ends with $wanted"

echo "manual: ok (exit statuses $listed)"
