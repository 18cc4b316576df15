#!/usr/bin/env bash
# scripts/install-deps with a package missing (its list extended with one that does not exist)
# and everything else that the machine has: as a normal user without sudo it prints the one
# command that installs it and fails, and never calls sudo or apt-get; with sudo it installs
# through sudo; as root it installs with apt-get, waiting up to a minute for the package lock,
# and when apt-get fails it prints the command and fails; with --check (make install) it never
# installs; with nothing missing it does nothing. apt-get and sudo are stand-ins that note how
# they were called. Arguments: the source directory.
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

missing=sonitrek-no-such-package
cp "$source_dir/scripts/install-deps" "$work/with-missing"
# The package goes on the build list right after its definition, however many lines that takes.
sed -i "/^# What only the tests need/i build_pkgs+=($missing)" "$work/with-missing"
grep -q "^build_pkgs+=($missing)\$" "$work/with-missing" || fail "the package list was not extended"
cp "$source_dir/scripts/install-deps" "$work/as-is"
# The machine must have the build packages for the "nothing missing" case.
"$work/as-is" --check build 2>/dev/null || fail "the build packages are not all installed here"

# The commands the script may use, and stand-ins for apt-get and sudo that note their calls
# (in calls.log) and succeed or fail as told (APT_RESULT).
mkdir "$work/tools" "$work/tools-sudo"
for tool in bash env grep id dpkg-query; do ln -s "$(command -v "$tool")" "$work/tools/$tool"; done
cat > "$work/tools/apt-get" <<STUB
#!/bin/bash
echo "apt-get \$*" >> "$work/calls.log"
[ "\${APT_RESULT:-0}" = 0 ] || { echo "E: Could not get lock /var/lib/dpkg/lock-frontend" >&2; exit 100; }
STUB
cat > "$work/tools-sudo/sudo" <<STUB
#!/bin/bash
echo "sudo \$*" >> "$work/calls.log"
"\$@"
STUB
chmod 0755 "$work/tools/apt-get" "$work/tools-sudo/sudo"
touch "$work/calls.log"
chmod 0666 "$work/calls.log"

# Runs one case: who (me, or nobody when this is root), the script, its arguments, the PATH,
# apt-get's result; then compares the exit status, the last line of standard error and the
# calls noted (one per line, "" for none).
case_run() {
  local name="$1" who="$2" script="$3" args="$4" path="$5" apt="$6" status="$7" last="$8" calls="$9" rc=0
  : > "$work/calls.log"
  local as=()
  if [ "$who" = other ]; then
    if [ "$(id -u)" != 0 ]; then
      as=()  # already a normal user
    elif command -v setpriv >/dev/null; then
      as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
      echo "skipped ($name): no setpriv"; return 0
    fi
  elif [ "$(id -u)" != 0 ]; then
    echo "skipped ($name): needs root"; return 0
  fi
  "${as[@]}" env -i PATH="$path" APT_RESULT="$apt" HOME=/nonexistent "$work/tools/bash" "$script" $args \
    > "$work/out" 2> "$work/err" || rc=$?
  [ "$rc" = "$status" ] || fail "$name: exit status $rc, not $status: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$name: standard output got: $(cat "$work/out")"
  if [ -n "$last" ]; then
    [ "$(tail -n 1 "$work/err")" = "$last" ] || fail "$name: the last line is $(tail -n 1 "$work/err"), not $last"
  else
    [ ! -s "$work/err" ] || fail "$name: said: $(cat "$work/err")"
  fi
  grep -q "command not found" "$work/err" && fail "$name: a command was not found: $(cat "$work/err")"
  [ "$(cat "$work/calls.log")" = "$calls" ] || fail "$name: the calls were: $(cat "$work/calls.log"), not: $calls"
  echo "ok: $name"
}

tools="$work/tools"
with_sudo="$work/tools-sudo:$work/tools"
apt="env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=60 -q"
installs="$(printf 'apt-get -o DPkg::Lock::Timeout=60 -q update -q\napt-get -o DPkg::Lock::Timeout=60 -q install -y %s' "$missing")"
#        case                           who    script               args           PATH          apt  status  last line of standard error            calls
case_run "a normal user without sudo"   other  "$work/with-missing" build          "$tools"      0    1       "    apt-get install -y $missing"       ""
case_run "a normal user with sudo"      other  "$work/with-missing" build          "$with_sudo"  0    0       "install-deps: installing them: sudo apt-get install -y $missing" \
  "$(printf 'sudo %s update -q\n%s\nsudo %s install -y %s\n%s' "$apt" "$(echo "$installs" | head -1)" "$apt" "$missing" "$(echo "$installs" | tail -1)")"
case_run "root"                         me     "$work/with-missing" build          "$tools"      0    0       "install-deps: installing them: apt-get install -y $missing" "$installs"
case_run "root, the lock held"          me     "$work/with-missing" build          "$tools"      100  1       "    apt-get install -y $missing"       "$installs"
case_run "make install's check"         me     "$work/with-missing" "--check build" "$tools"     0    1       "    apt-get install -y $missing"       ""
case_run "make install's check, a user" other  "$work/with-missing" "--check build" "$with_sudo" 0    1       "    sudo apt-get install -y $missing"  ""
case_run "nothing missing"              other  "$work/as-is"        build          "$with_sudo"  0    0       ""                                        ""

echo "install-deps: ok"
