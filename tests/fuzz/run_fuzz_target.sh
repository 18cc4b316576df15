#!/usr/bin/env bash
# A short run of one fuzz target: its seed inputs, then new ones for a few seconds. New inputs
# and any crashing input go to a temporary directory that is removed afterwards, which also
# holds the target's configuration and cache directories; a crash, a leak (other than the
# third-party ones in lsan.supp), a broken property or an input that takes more than 10 s fails
# the test.
set -euo pipefail
target="$1"
seeds="$2"
seconds="${3:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/new" "$work/scratch"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"  # the target changes its directory
LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  TMPDIR="$work/scratch" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/new" "$seeds"
