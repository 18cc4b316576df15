#!/usr/bin/env bash
# The layer check itself: on a small tree it passes downward includes and names each upward
# one, each kit include below ui/, each test hook in the program and each circle of folders.
set -u
check="$(dirname "$0")/check_includes.sh"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{platform/kit,platform/layouts,platform/sound,session,soundfile,audio,edit,ui,app}
printf '#include "platform/files.h"\n#include "session/error_codes.h"\n' > "$tree/soundfile/fine.cpp"
echo '#include "platform/layouts/sound_header.h"' > "$tree/platform/sound/allowed.cpp"
echo '#include "audio/transport.h"' > "$tree/edit/fine.cpp"
echo '#include "platform/kit/kit.h"' > "$tree/ui/draws.cpp"
printf '#include "session/session_state.h"\n#include "ui/messages.h"\n' > "$tree/edit/upward.cpp"
echo '#include "platform/kit/kit.h"' > "$tree/audio/draws.cpp"
echo '#include "platform/kit/kit_headless.h"' > "$tree/ui/hook.cpp"
echo '#include "platform/sound/kpl.h"' > "$tree/platform/layouts/sound_header.h"
echo '#include "soundfile/file_info.h"' > "$tree/platform/sound/formats.cpp"
echo '#include <ui/main_screen.h>' > "$tree/audio/angle.cpp"
echo '#include "../ui/messages.h"' > "$tree/edit/relative.cpp"
echo '#include <vector>' > "$tree/edit/system.cpp"
echo '#include "edit/undo.h"' > "$tree/audio/sideways.cpp"
echo '#include "soundfile/paths.h"' > "$tree/session/config.cpp"
echo '#include "session/document_rules.h"' > "$tree/edit/scale.cpp"
echo '#include "session/document_rules.h"' > "$tree/edit/undo.cpp"
bad=(edit/upward.cpp audio/draws.cpp ui/hook.cpp platform/layouts/sound_header.h platform/sound/formats.cpp
     audio/angle.cpp edit/relative.cpp audio/sideways.cpp session/config.cpp edit/scale.cpp)

out="$(bash "$check" "$tree" 2>&1)"
status=$?
fail() { echo "FAIL: $1"; echo "--- output:"; echo "$out"; exit 1; }
[ "$status" -ne 0 ] || fail "the check passed a tree with upward includes"
grep -qF 'edit/upward.cpp:2 includes "ui/messages.h"' <<<"$out" || fail "the upward include is not named"
grep -qF 'audio/draws.cpp:1 includes "platform/kit/kit.h": the window kit' <<<"$out" || fail "the kit include is not named"
grep -qF 'ui/hook.cpp:1 includes the test hook' <<<"$out" || fail "the test hook is not named"
grep -qF 'platform/layouts/sound_header.h:1 includes "platform/sound/kpl.h"' <<<"$out" ||
  fail "the layouts, below the driver, may not include it"
grep -qF 'platform/sound/formats.cpp:1 includes "soundfile/file_info.h"' <<<"$out" ||
  fail "the driver may not include the formats above platform/"
grep -qF 'audio/angle.cpp:1 includes "ui/main_screen.h"' <<<"$out" || fail "an upward include in angle brackets is not named"
grep -qF 'edit/relative.cpp:1 includes "../ui/messages.h" by a relative path' <<<"$out" || fail "a relative include is not named"
grep -q 'fine.cpp\|allowed.cpp\|system.cpp\|ui/draws.cpp' <<<"$out" && fail "a downward or system include was refused"
grep -qF 'audio/sideways.cpp:1 includes "edit/undo.h"' <<<"$out" || fail "the transport including the edits is not named"
grep -qF 'session/config.cpp:1 includes "soundfile/paths.h"' <<<"$out" || fail "session/ including the formats is not named"
grep -qF 'edit/scale.cpp:1 includes "session/document_rules.h": only the document' <<<"$out" ||
  fail "a write of the document outside its rules is not named"
grep -q 'edit/undo.cpp' <<<"$out" && fail "a rule of the document was refused its writing header"
[ "$(grep -c '^layer check: .*:[0-9]' <<<"$out")" -eq "${#bad[@]}" ] || fail "not exactly the ${#bad[@]} bad includes"
# Each upward include above that meets a downward one closes a circle of two folders.
for pair in "platform/layouts platform/sound" "session soundfile" "audio edit"; do
  grep -qE "circle: (${pair% *} ${pair#* }|${pair#* } ${pair% *})\$" <<<"$out" || fail "the circle of $pair is not named"
done
[ "$(grep -c 'circle' <<<"$out")" -eq 3 ] || fail "not exactly the three circles"

for file in "${bad[@]}"; do rm "$tree/$file"; done
out="$(bash "$check" "$tree" 2>&1)" || fail "the check refused a clean tree"
echo "the layer check names what runs upward and the circles, and passes the rest"
