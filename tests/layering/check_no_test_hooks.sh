#!/usr/bin/env bash
# The program carries none of the test hooks: no function declared in the hook headers (the
# headless kit, file-failure injection) is defined in it. The test binary, which links them,
# must show them all, or the names were not read right.
#
#   check_no_test_hooks.sh PROGRAM TEST_BINARY
set -u
program="$1"
tests="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"

# Function names declared at the start of a line in the hook headers.
mapfile -t hooks < <(sed -n 's/^[A-Za-z_:<>* ]*[ *&]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' \
  "$root/platform/kit/kit_headless.h" "$root/platform/file_failure.h" | sort -u)
[ "${#hooks[@]}" -ge 5 ] || { echo "no hook names were read from the hook headers" >&2; exit 2; }

defined() {
  nm -C --defined-only "$1" | sed -n 's/^[0-9a-f]* [A-Za-z] \([A-Za-z_][A-Za-z0-9_:]*\)\(\[abi:[a-z0-9]*\]\)*(.*/\1/p' | sort -u
}
in_program="$(defined "$program")"
in_tests="$(defined "$tests")"

failures=0
for hook in "${hooks[@]}"; do
  if ! grep -qx -- "$hook" <<<"$in_tests"; then
    echo "hook check: $hook is not in the test binary; the check cannot see it" >&2
    failures=$((failures + 1))
  fi
  if grep -qx -- "$hook" <<<"$in_program"; then
    echo "hook check: the program defines the test hook $hook" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "hook check: none of the ${#hooks[@]} test hooks is in the program"
