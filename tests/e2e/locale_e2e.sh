#!/usr/bin/env bash
# Terminals that are not UTF-8, and NO_COLOR, in tmux under TERM=tmux-256color and linux:
# - under LC_ALL=C and a Latin-1 locale (made here with localedef) the main screen, the File
#   menu and Setup are the screens of a UTF-8 run cell for cell, drawn with the terminal's
#   line-drawing set (double lines single) and ASCII for shades and blocks; the bytes the
#   program writes hold no UTF-8 (under C: no byte above 127);
# - NO_COLOR set and not empty gives the monochrome screen (no colour at all, the same text);
#   NO_COLOR set but empty changes nothing.
source "$(dirname "${BASH_SOURCE[0]}")/shell_e2e_lib.sh" "$1"
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 1; }
command -v localedef >/dev/null || { echo "localedef is needed (the locales package)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

locales="$work/locales"
mkdir -p "$locales"
localedef -i en_US -f ISO-8859-1 "$locales/latin1" 2>/dev/null || [ -d "$locales/latin1" ] ||
  { echo "localedef could not make a Latin-1 locale" >&2; exit 1; }

# The pane with its attributes (capture-pane -e) as the characters it shows: colours dropped,
# the line-drawing set (SO, ESC ( 0) as the lines it draws. With "narrow", a UTF-8 screen as a
# terminal that is not UTF-8 is to show it.
shown_as() {
  python3 -c '
import sys
text = sys.stdin.read()
dec = dict(zip("jklmnqtuvwx", "┘┐┌└┼─├┤┴┬│"))
# SO alone (as capture-pane -e writes the line-drawing cells) selects the line-drawing set.
out, sets, shifted, i = [], ["B", "0"], 0, 0
while i < len(text):
    c = text[i]
    if c == "\x1b" and text[i + 1:i + 2] == "[":
        i += 2
        while i < len(text) and not ("@" <= text[i] <= "~"):
            i += 1
    elif c == "\x1b" and text[i + 1:i + 2] in ("(", ")"):
        sets[0 if text[i + 1] == "(" else 1] = text[i + 2:i + 3]
        i += 2
    elif c in "\x0e\x0f":
        shifted = 1 if c == "\x0e" else 0
    else:
        out.append(dec.get(c, c) if sets[shifted] == "0" else c)
    i += 1
text = "".join(out)
if sys.argv[1] == "narrow":
    lines = dict(zip("─═│║┌╔┐╗╖└╚╘┘╝├┤", "──││┌┌┐┐┐└└└┘┘├┤"))
    blocks = {**dict.fromkeys("░▁▂▏▎", "."), **dict.fromkeys("▒▃▄▅▍▌▋", "="),
              **dict.fromkeys("▓█▆▇▊▉", "#"), "…": "<", "√": "*"}
    text = "".join(lines.get(c, blocks.get(c, c)) for c in text)
print(text.rstrip("\n"))
' "$1"
}

# Waits until two captures 0.3 s apart are the same, and gives the last.
still_screen() {
  local before now
  before="$(tmux capture-pane -t "$session" -p -e)"
  for _ in $(seq 30); do
    sleep 0.3
    now="$(tmux capture-pane -t "$session" -p -e)"
    [ "$now" = "$before" ] && { printf '%s' "$now"; return 0; }
    before="$now"
  done
  fail "the screen never stood still"
}

# The three screens of one run, each as capture-pane -e gives it, into files NAME.main,
# NAME.menu and NAME.setup.
capture_screens() {
  local name="$1"
  start_program tone.wav
  wait_for "Duration: 2.00  sec"
  still_screen > "$work/$name.main"
  send_keys M-f
  wait_for " Exit "
  still_screen > "$work/$name.menu"
  send_keys Escape Escape
  send_keys M-o
  wait_for " Set up "
  send_keys s
  wait_for "Temp Directory:"
  still_screen > "$work/$name.setup"
  send_keys Escape
  wait_for "Start range:"
  send_keys M-f
  wait_for " Exit "
  send_keys x
  wait_for "PROGRAM-EXIT="
  expect_screen "PROGRAM-EXIT=0"
}

# glibc's newlocale leaks the list of LOCPATH's directories (once, only when LOCPATH is set): a
# sanitizer build would end with exit code 1 for it.
printf 'leak:__argz_add_sep\n' > "$work/lsan.supp"

sox -n -r 11025 -b 8 -c 1 "$run/tone.wav" synth 2 sine 440
start_shell
send_keys "export LOCPATH='$locales' LSAN_OPTIONS='suppressions=$work/lsan.supp:print_suppressions=0'" Enter

for term in tmux-256color linux; do
  send_keys "export TERM=$term LC_ALL=C.UTF-8" Enter
  capture_screens utf8
  for loc in C latin1; do
    send_keys "export LC_ALL=$loc" Enter
    rm -f "$work/bytes"
    tmux pipe-pane -t "$session" "cat > '$work/bytes'"
    capture_screens "$loc"
    tmux pipe-pane -t "$session"
    for screen_name in main menu setup; do
      want="$(shown_as narrow < "$work/utf8.$screen_name")"
      got="$(shown_as plain < "$work/$loc.$screen_name")"
      [ "$got" = "$want" ] || {
        diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") >&2 || true
        fail "$term, LC_ALL=$loc: the $screen_name screen is not the UTF-8 one in the terminal's set"
      }
    done
    python3 - "$work/bytes" "$loc" <<'EOF' || fail "$term, LC_ALL=$loc: the program wrote UTF-8"
import re, sys
data = open(sys.argv[1], "rb").read()
if sys.argv[2] == "C" and any(b >= 0x80 for b in data):
    sys.exit(1)
utf8 = re.compile(rb"[\xc2-\xdf][\x80-\xbf]|[\xe0-\xef][\x80-\xbf]{2}|[\xf0-\xf4][\x80-\xbf]{3}")
sys.exit(1 if utf8.search(data) else 0)
EOF
  done

  # NO_COLOR: not one colour, the same text; empty, colours as before.
  send_keys "export LC_ALL=C.UTF-8 NO_COLOR=1" Enter
  capture_screens mono
  for screen_name in main menu setup; do
    [ "$(shown_as plain < "$work/mono.$screen_name")" = "$(shown_as plain < "$work/utf8.$screen_name")" ] ||
      fail "$term, NO_COLOR=1: the $screen_name screen's text differs"
    if grep -qE $'\e\\[([0-9;]*;)?(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)(;[0-9;]*)?m' "$work/mono.$screen_name"; then
      fail "$term, NO_COLOR=1: the $screen_name screen has colours"
    fi
  done
  send_keys "export NO_COLOR=" Enter
  capture_screens empty
  cmp -s "$work/empty.main" "$work/utf8.main" || fail "$term, NO_COLOR empty: the main screen differs"
  send_keys "unset NO_COLOR" Enter
done

echo "locale e2e: ok"
