#!/usr/bin/env bash
# The include graph of the whole tree. Fails when a file of the program includes a header of a
# folder that is not below its own, names a header by a relative path, or includes a test hook,
# when the folders' includes run in a circle, when one element of the main screen includes
# another, and when a file outside the working document's rules includes its writing header. Each folder may include its own headers and
# those of the folders listed for it:
#
#   platform/            (files, clock, bytes)     nothing of the program
#   platform/kit/        (the window kit)          platform/
#   platform/layouts/    (the WAV and VOC layouts) platform/
#   platform/sound/      (the sound driver)        platform/, platform/layouts/
#   session/             (session, error codes)    platform/, platform/layouts/
#   soundfile/           (configuration, formats)  the above but the kit
#   audio/               (the transport)           the above and soundfile/
#   edit/                (the edits)               the above and audio/
#   ui/                  (draws and asks)          the above and the kit
#   app/                                           everything
set -u
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root" || exit 2

engine_below="platform platform/layouts platform/sound session soundfile"
declare -A below=(
  [platform]=""
  [platform/kit]="platform"
  [platform/layouts]="platform"
  [platform/sound]="platform platform/layouts"
  [session]="platform platform/layouts"
  [soundfile]="platform platform/layouts platform/sound session"
  [audio]="$engine_below"
  [edit]="$engine_below audio"
  [ui]="$engine_below audio edit platform/kit"
  [app]="$engine_below audio edit platform/kit ui"
)
why() {
  case "$1:$2" in
    *:platform/kit) echo "the window kit; only ui/ and app/ may draw" ;;
    audio:edit) echo "the transport (audio/) is below the edits (edit/), which use it" ;;
    *) echo "$2/ is not below $1/ (see ARCHITECTURE.md)" ;;
  esac
}

failures=0
fail() {
  echo "layer check: $1" >&2
  failures=$((failures + 1))
}

edges=""
while IFS= read -r file; do
  own="${file%/*}"
  [ -n "${below[$own]+set}" ] || continue
  while IFS= read -r line; do
    number="${line%%:*}"
    header="${line#*:}"
    header="${header#*[\"<]}"
    header="${header%%[\">]*}"
    if [[ "$header" == ../* || "$header" == */../* ]]; then
      fail "$file:$number includes \"$header\" by a relative path; name headers from the top of the tree"
      continue
    fi
    target="${header%/*}"
    [[ "$header" == */* && -n "${below[$target]+set}" ]] || continue
    if [[ "$header" == platform/kit/kit_headless.h || "$header" == platform/file_failure.h ]]; then
      [[ "$file" == platform/kit/kit_headless.cpp || "$file" == platform/file_failure.cpp ]] && continue
      fail "$file:$number includes the test hook \"$header\"; only the tests may use it"
      continue
    fi
    [ "$target" == "$own" ] && continue
    edges+="$own $target"$'\n'
    if [[ " ${below[$own]} " != *" $target "* ]]; then
      fail "$file:$number includes \"$header\": $(why "$own" "$target")"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file")
done < <(find platform session soundfile audio edit ui app -name '*.h' -o -name '*.cpp' | sort)

# Circles between folders, whatever the table above allows: tsort names the folders of each.
while IFS= read -r loop; do
  [ -n "$loop" ] && fail "the includes of these folders run in a circle: $loop"
done < <(sort -u <<<"$edges" | tsort 2>&1 >/dev/null |
         awk '/input contains a loop/ { if (l != "") print l; l = ""; next } { sub(/^tsort: /, ""); l = l (l == "" ? "" : " ") $0 } END { if (l != "") print l }')

# The working document is written only by the rules that change it; every other file reads it
# through WorkingDocument(), so only these include the header that gives it for writing.
document_writers="session/document.cpp session/session_state.cpp edit/undo.cpp edit/new_copy.cpp
  edit/new_file.cpp edit/open_sound_file.cpp edit/save_file.cpp soundfile/file_info.cpp
  soundfile/config.cpp soundfile/import.cpp soundfile/multichunk.cpp"
while IFS= read -r line; do
  file="${line%%:*}"
  [[ " ${document_writers//$'\n'/ } " == *" $file "* ]] && continue
  fail "$file:$(cut -d: -f2 <<<"$line") includes \"session/document_rules.h\": only the document's own rules write it"
done < <(grep -rHn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"session/document_rules\.h"' platform session soundfile audio edit ui app 2>/dev/null)

# The elements of the main screen learn of each other's changes only through the main screen
# (ui/screen_refresh.h), so none of them includes another.
elements="ui/sound_view ui/status_panel ui/value_entry"
for element in $elements; do
  for other in $elements; do
    [ "$element" == "$other" ] && continue
    while IFS= read -r line; do
      fail "${line%%:*}:$(cut -d: -f2 <<<"$line") includes \"$other.h\": the main screen's elements tell each other through ui/screen_refresh.h"
    done < <(grep -Hn "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$other\.h\"" "$element".h "$element".cpp 2>/dev/null)
  done
done

if [ "$failures" -gt 0 ]; then
  echo "layer check: $failures fault(s) in the include graph" >&2
  exit 1
fi
echo "layer check: every include runs downward, and no folders include each other in a circle"
