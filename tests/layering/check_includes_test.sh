#!/usr/bin/env bash
# The layer check itself: on a small tree it passes downward includes and names each upward
# one, each kit include below ui/ and each test hook in the program.
set -u
check="$(dirname "$0")/check_includes.sh"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{platform/kit,platform/sound,session,soundfile,audio,edit,ui,app}
echo '#include "platform/files.h"' > "$tree/soundfile/fine.cpp"
echo '#include "soundfile/sound_header.h"' > "$tree/platform/sound/allowed.cpp"
echo '#include "audio/transport.h"' > "$tree/edit/fine.cpp"
printf '#include "session/session_state.h"\n#include "ui/messages.h"\n' > "$tree/edit/upward.cpp"
echo '#include "platform/kit/kit.h"' > "$tree/audio/draws.cpp"
echo '#include "platform/kit/kit_headless.h"' > "$tree/ui/hook.cpp"
echo '#include "edit/undo.h"' > "$tree/soundfile/sound_header.h"

out="$(bash "$check" "$tree" 2>&1)"
status=$?
fail() { echo "FAIL: $1"; echo "--- output:"; echo "$out"; exit 1; }
[ "$status" -ne 0 ] || fail "the check passed a tree with upward includes"
grep -qF 'edit/upward.cpp:2 includes "ui/messages.h"' <<<"$out" || fail "the upward include is not named"
grep -qF 'audio/draws.cpp:1 includes the window kit' <<<"$out" || fail "the kit include is not named"
grep -qF 'ui/hook.cpp:1 includes the test hook' <<<"$out" || fail "the test hook is not named"
grep -qF 'soundfile/sound_header.h:1 includes "edit/undo.h"' <<<"$out" || fail "the driver's formats piece may include nothing above platform/"
grep -q 'fine.cpp\|allowed.cpp' <<<"$out" && fail "a downward include was refused"
[ "$(grep -c '^layer check: .*:[0-9]' <<<"$out")" -eq 4 ] || fail "not exactly the four bad includes"

rm "$tree/edit/upward.cpp" "$tree/audio/draws.cpp" "$tree/ui/hook.cpp" "$tree/soundfile/sound_header.h"
out="$(bash "$check" "$tree" 2>&1)" || fail "the check refused a clean tree"
echo "the layer check names what runs upward and passes the rest"
