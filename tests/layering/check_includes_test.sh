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
echo '#include <ui/main_screen.h>' > "$tree/audio/angle.cpp"
echo '#include "../ui/messages.h"' > "$tree/edit/relative.cpp"
echo '#include <vector>' > "$tree/edit/system.cpp"
echo '#include "edit/undo.h"' > "$tree/audio/sideways.cpp"

out="$(bash "$check" "$tree" 2>&1)"
status=$?
fail() { echo "FAIL: $1"; echo "--- output:"; echo "$out"; exit 1; }
[ "$status" -ne 0 ] || fail "the check passed a tree with upward includes"
grep -qF 'edit/upward.cpp:2 includes "ui/messages.h"' <<<"$out" || fail "the upward include is not named"
grep -qF 'audio/draws.cpp:1 includes the window kit' <<<"$out" || fail "the kit include is not named"
grep -qF 'ui/hook.cpp:1 includes the test hook' <<<"$out" || fail "the test hook is not named"
grep -qF 'soundfile/sound_header.h:1 includes "edit/undo.h"' <<<"$out" || fail "the driver's formats piece may include nothing above platform/"
grep -qF 'audio/angle.cpp:1 includes "ui/main_screen.h"' <<<"$out" || fail "an upward include in angle brackets is not named"
grep -qF 'edit/relative.cpp:1 includes "../ui/messages.h" by a relative path' <<<"$out" || fail "a relative include is not named"
grep -q 'fine.cpp\|allowed.cpp\|system.cpp' <<<"$out" && fail "a downward or system include was refused"
grep -qF 'audio/sideways.cpp:1 includes "edit/undo.h"' <<<"$out" || fail "the transport including the edits is not named"
[ "$(grep -c '^layer check: .*:[0-9]' <<<"$out")" -eq 7 ] || fail "not exactly the seven bad includes"

rm "$tree/edit/upward.cpp" "$tree/audio/draws.cpp" "$tree/ui/hook.cpp" "$tree/soundfile/sound_header.h" \
  "$tree/audio/angle.cpp" "$tree/edit/relative.cpp" "$tree/audio/sideways.cpp"
out="$(bash "$check" "$tree" 2>&1)" || fail "the check refused a clean tree"
echo "the layer check names what runs upward and passes the rest"
