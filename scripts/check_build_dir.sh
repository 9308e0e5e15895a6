#!/usr/bin/env bash
# Stops with a plain explanation when the build folder holds files that this user cannot write:
# the usual cause is a first build as root (the test command run with sudo), after which CMake
# fails deep inside with "file failed to open for writing (Permission denied)".
# Usage: bash scripts/check_build_dir.sh <build folder> <the command that was run>
set -euo pipefail
build=$1
command=$2
[ -e "$build" ] || exit 0
blocked=$(find "$build" ! -writable -print -quit 2>/dev/null || true)
[ -z "$blocked" ] && [ -w "$build" ] && exit 0
[ -n "$blocked" ] || blocked=$build
case $build in /*) path=$build ;; *) path=$PWD/$build ;; esac
owner=$(stat -c %U "$blocked" 2>/dev/null || echo "another user")
{
  echo "$command: the build folder $build/ cannot be written by $(id -un): $blocked belongs to $owner."
  echo "It was most likely built as root (the test command run with sudo) before this run as $(id -un)."
  echo "To go on, give the folder back to this user (or remove it) as root, then run the command again:"
  echo "  sudo chown -R $(id -un): $path        # or: sudo rm -rf $path"
  echo "  $command"
  echo "or build in another folder instead: BUILD_DIR=build-$(id -un) $command"
} >&2
exit 1
