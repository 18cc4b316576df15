#!/usr/bin/env bash
# The install step: cmake --install puts the program in bin/ and its manual page in
# share/man/man1/ under the prefix (also staged under DESTDIR); the installed program runs;
# man renders the page with every section a user looks for; make install passes PREFIX on.
# Arguments: the cmake program, the build directory, the project's version.
set -euo pipefail
cmake="$1"
build="$2"
version="$3"
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
[ -x "$prefix/bin/sonitrek" ] || fail "no executable $prefix/bin/sonitrek"
page="$prefix/share/man/man1/sonitrek.1"
[ -f "$page" ] || fail "no manual page $page"
[ "$("$prefix/bin/sonitrek" --version)" = "Sonitrek $version" ] || fail "the installed program does not run"
[ "$(find "$prefix" -type f | wc -l)" = 2 ] || fail "installed more than the program and its page: $(find "$prefix" -type f)"

# Staged installs for packagers: DESTDIR in front of the prefix.
DESTDIR="$work/stage" "$cmake" --install "$build" --prefix /usr/local >/dev/null
[ -x "$work/stage/usr/local/bin/sonitrek" ] || fail "DESTDIR was not honoured"
[ -f "$work/stage/usr/local/share/man/man1/sonitrek.1" ] || fail "DESTDIR: no manual page"

# The page formats without a warning and reads as a manual page.
warnings="$(groff -man -ww -z "$page" 2>&1)" || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warns: $warnings"
text="$(MANWIDTH=80 MANPAGER=cat man -l "$page" 2>/dev/null)" || fail "man -l failed"
for expected in "SONITREK(1)" "sonitrek - record, play and edit WAV and VOC sound files" \
                "SYNOPSIS" "sonitrek [--] [sound-file]" "OPTIONS" "SOUND FILES" "KEYS" "Alt+F, Alt+E, Alt+T, Alt+O" \
                "FILES" "\$XDG_CONFIG_HOME/sonitrek/dstk.cfg" "~STKCLIP.TMP" ".stkID.run" "sonitrek-partial-" \
                "ENVIRONMENT" "SDL_AUDIODRIVER" "NO_COLOR" "XDG_CONFIG_HOME" "XDG_CACHE_HOME" \
                "EXIT STATUS" "255" "SEE ALSO" "Sonitrek $version"; do
  grep -qF -- "$expected" <<<"$text" || fail "the rendered page lacks: $expected"
done
grep -q '@[A-Z_]*@' "$page" && fail "the page keeps an unreplaced placeholder"

# make install hands PREFIX to cmake --install (dry run: nothing is built).
plan="$(make -s -n -C "$source_dir" install PREFIX="$work/p2" BUILD="$build" 2>&1)"
grep -qF -- "--install $build --prefix $work/p2" <<<"$plan" || fail "make install does not install into PREFIX: $plan"

echo "install: ok"
