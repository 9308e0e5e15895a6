#!/usr/bin/env bash
# The set-up scripts' messages where a newcomer meets them, in a temporary copy of scripts/
# with stand-ins on PATH: sudo that refuses (no terminal for the password, a user who may not
# use it), sudo that works, and a build folder left behind by a build as root.
set -uo pipefail
# The commands under test read these; the run that started this test may have set them.
unset BUILD_DIR BUILD_TYPE CMAKE_EXTRA
here=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
failures=0

expect() {  # name, file, then words that must be in it ("!word": must not)
  local name=$1 file=$2
  shift 2
  for word in "$@"; do
    if [[ $word == !* ]]; then
      if grep -qF -- "${word#!}" "$file"; then echo "FAIL $name: says '${word#!}'"; failures=$((failures + 1)); fi
    elif ! grep -qF -- "$word" "$file"; then
      echo "FAIL $name: does not say '$word'"
      failures=$((failures + 1))
    fi
  done
}

expect_status() {  # name, status file, the status
  [ "$(cat "$2")" = "$3" ] || { echo "FAIL $1: status $(cat "$2"), not $3"; failures=$((failures + 1)); }
}

stub() {  # folder, name, body
  mkdir -p "$1"
  printf '#!/usr/bin/env bash\n%s\n' "$3" >"$1/$2"
  chmod 755 "$1/$2"
}

repo=$tmp/repo
mkdir -p "$repo/scripts"
cp "$here"/scripts/{setup.sh,run.sh,test.sh,check_build_dir.sh} "$repo/scripts/"

# A user, not root, on a machine where only cmake is missing.
user_bin=$tmp/user-bin
stub "$user_bin" id 'case $1 in -u) echo 1000 ;; -un) echo tester ;; *) exec /usr/bin/id "$@" ;; esac'
stub "$user_bin" dpkg-query '[ "${!#}" = cmake ] && exit 1; printf "install ok installed"'
stub "$user_bin" apt-cache 'exit 0'
stub "$user_bin" apt-get "echo \"apt-get \$*\" >>$tmp/apt.log"

run_setup() {  # name, sudo's body, with a terminal (1) or not (0)
  local name=$1 bin=$tmp/bin-$1
  cp -r "$user_bin" "$bin"
  stub "$bin" sudo "$2"
  rm -f "$tmp/apt.log"
  if [ "$3" = 1 ]; then
    # script gives the run a terminal of its own, so that sudo may ask for a password.
    PATH=$bin:$PATH script -qec "bash $repo/scripts/setup.sh" /dev/null </dev/null >"$tmp/$name.out" 2>&1
  else
    PATH=$bin:$PATH bash "$repo/scripts/setup.sh" </dev/null >"$tmp/$name.out" 2>&1
  fi
  echo $? >"$tmp/$name.status"
}

# sudo that wants a password, with no terminal to type it on (a CI job, a desktop launcher).
run_setup no-terminal '[ "$1" = -n ] && { echo "sudo: a password is required" >&2; exit 1; }
echo "sudo: a terminal is required to read the password" >&2; exit 1' 0
expect_status no-terminal "$tmp/no-terminal.status" 1
expect no-terminal "$tmp/no-terminal.out" "sudo refused" "no terminal" "sudo: a password is required" \
  "missing: cmake" "run as root:" "apt-get update && apt-get install -y --no-install-recommends cmake" \
  "!package lists could not be updated"
[ -e "$tmp/apt.log" ] && { echo "FAIL no-terminal: apt-get ran"; failures=$((failures + 1)); }

# A user who may not use sudo, asked at a terminal.
run_setup not-allowed '[ "$1" = -n ] && { echo "sudo: a password is required" >&2; exit 1; }
echo "Sorry, user tester may not run sudo on this host." >&2; exit 1' 1
expect not-allowed "$tmp/not-allowed.out" "sudo refused (Sorry, user tester may not run sudo on this host.)" \
  "run as root:" "apt-get update && apt-get install -y --no-install-recommends cmake" \
  "!package lists could not be updated"
[ -e "$tmp/apt.log" ] && { echo "FAIL not-allowed: apt-get ran"; failures=$((failures + 1)); }

# sudo that works installs through it.
run_setup allowed '[ "$1" = -n ] && shift; exec "$@"' 0
expect_status allowed "$tmp/allowed.status" 0
# The lists are refreshed first, even though apt already knows every package: lists left by
# the system's installation would install the release's versions.
expect allowed "$tmp/apt.log" "apt-get -q install -y --no-install-recommends cmake"
[ "$(head -n 1 "$tmp/apt.log")" = "apt-get -qq update" ] ||
  { echo "FAIL allowed: the lists were not refreshed before installing"; failures=$((failures + 1)); }

# The run command's set-up leaves out the test tools: with only xdotool and clang-14 missing,
# it installs nothing, while the test command's names both.
tools_bin=$tmp/tools-bin
cp -r "$user_bin" "$tools_bin"
stub "$tools_bin" dpkg-query 'case "${!#}" in xdotool|clang-14) exit 1 ;; esac; printf "install ok installed"'
stub "$tools_bin" sudo '[ "$1" = -n ] && shift; exec "$@"'
for mode in run test; do
  rm -f "$tmp/apt.log"
  flag=$([ $mode = run ] && echo --run || true)
  PATH=$tools_bin:$PATH bash "$repo/scripts/setup.sh" $flag </dev/null >"$tmp/tools-$mode.out" 2>&1
  echo $? >"$tmp/tools-$mode.status"
  expect_status "tools-$mode" "$tmp/tools-$mode.status" 0
  # Nothing to install: apt is not run at all, not even to refresh its lists.
  [ $mode = run ] && [ -e "$tmp/apt.log" ] && { echo "FAIL tools-run: apt-get ran"; failures=$((failures + 1)); }
done
[ -e "$tmp/apt.log" ] || touch "$tmp/apt.log"
expect tools-run "$tmp/tools-run.out" "!xdotool" "!clang-14"
expect tools-test "$tmp/apt.log" "install -y --no-install-recommends clang-14 xdotool"

# A build folder made by root, then the run and test commands as a user who cannot write it.
# Run as root, the commands run as nobody; otherwise a file of the folder is made read-only.
all_bin=$tmp/all-bin
stub "$all_bin" dpkg-query 'printf "install ok installed"'
stub "$all_bin" cmake "echo cmake >>$tmp/cmake.log"
mkdir -p "$repo/build/desktop"
touch "$repo/build/CMakeCache.txt"
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  user=$(id -un 65534)
  chmod -R a+rX "$repo" "$all_bin"
else
  as_user=()
  user=$(id -un)
  chmod a-w "$repo/build/CMakeCache.txt"
fi
for command in run test; do
  rm -f "$tmp/cmake.log"
  PATH=$all_bin:$PATH "${as_user[@]}" bash "$repo/scripts/$command.sh" </dev/null >"$tmp/$command.out" 2>&1
  echo $? >"$tmp/$command.status"
  expect_status "$command-as-user" "$tmp/$command.status" 1
  expect "$command-as-user" "$tmp/$command.out" "bash scripts/$command.sh: the build folder build/ cannot be written by $user" \
    "built as root" "sudo chown -R $user: $repo/build" "sudo rm -rf $repo/build" \
    "BUILD_DIR=build-$user bash scripts/$command.sh"
  [ -e "$tmp/cmake.log" ] && { echo "FAIL $command-as-user: cmake ran"; failures=$((failures + 1)); }
done
# A folder this user can write passes.
chmod -R u+w "$repo/build"
bash "$repo/scripts/check_build_dir.sh" "$repo/build" "bash scripts/run.sh" ||
  { echo "FAIL writable: refused"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  for f in "$tmp"/*.out; do echo "--- $(basename "$f")"; cat "$f"; done
  exit 1
fi
echo "setup messages: all as expected"
