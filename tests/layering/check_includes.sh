#!/usr/bin/env bash
# Fails when a file of the program includes a header of a layer above its own, when anything
# below ui/ includes the window kit, or when the program includes a test hook. Each layer may
# include its own headers and those of the layers below it:
#
#   platform/   (files, clock, kit, sound)          0
#   session/, soundfile/   (session and formats)    1
#   audio/, edit/   (the engine; edit/ uses audio/)  2
#   ui/                                             3
#   app/                                            4
#
# The one exception: platform/sound may use the pure header writers and the VOC block reader
# of the formats (soundfile/sound_header.h, soundfile/voc_blocks.h), which themselves include
# nothing above platform/.
set -u
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root" || exit 2

rank() {
  case "$1" in
    platform) echo 0 ;;
    session | soundfile) echo 1 ;;
    audio | edit) echo 2 ;;
    ui) echo 3 ;;
    app) echo 4 ;;
    *) echo -1 ;;
  esac
}

formats_core() {
  [[ "$1" == soundfile/sound_header.* || "$1" == soundfile/voc_blocks.* ]]
}

failures=0
fail() {
  echo "layer check: $1" >&2
  failures=$((failures + 1))
}

while IFS= read -r file; do
  dir="${file%%/*}"
  own=$(rank "$dir")
  formats_core "$file" && own=0
  while IFS= read -r line; do
    number="${line%%:*}"
    header="${line#*:}"
    header="${header#*[\"<]}"
    header="${header%%[\">]*}"
    if [[ "$header" == ../* || "$header" == */../* ]]; then
      fail "$file:$number includes \"$header\" by a relative path; name headers from the top of the tree"
      continue
    fi
    target="${header%%/*}"
    wanted=$(rank "$target")
    [ "$wanted" -lt 0 ] && continue
    if [[ "$header" == platform/kit/kit_headless.h || "$header" == platform/file_failure.h ]]; then
      [[ "$file" == platform/kit/kit_headless.cpp || "$file" == platform/file_failure.cpp ]] && continue
      fail "$file:$number includes the test hook \"$header\"; only the tests may use it"
      continue
    fi
    if [[ "$header" == platform/kit/* && "$own" -lt 3 && "$dir" != platform ]]; then
      fail "$file:$number includes the window kit (\"$header\"); only ui/ and app/ may draw"
      continue
    fi
    if formats_core "$header" && { [[ "$file" == platform/sound/* ]] || formats_core "$file"; }; then
      continue
    fi
    if [[ "$dir" == audio && "$target" == edit ]]; then
      fail "$file:$number includes \"$header\": the transport (audio/) is below the edits (edit/), which use it"
      continue
    fi
    if [ "$wanted" -gt "$own" ]; then
      fail "$file:$number includes \"$header\" from a layer above its own ($dir/ may use only layers below it; see ARCHITECTURE.md)"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file")
done < <(find platform session soundfile audio edit ui app -name '*.h' -o -name '*.cpp' | sort)

if [ "$failures" -gt 0 ]; then
  echo "layer check: $failures include(s) run against the layers" >&2
  exit 1
fi
echo "layer check: every include runs downward"
