#!/usr/bin/env bash
# The entry script's configure step follows its arguments: a folder configured with other
# arguments than before is configured anew from a fresh cache, so an argument left out loses
# the value it set; the same arguments leave the folder as it is.
#   configure-args.sh KV5R_SCRIPT
# Works on the JUCE-free part of the tree in a temporary folder, under a HOME of its own.
set -euo pipefail
script="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home"
mkdir -p "$HOME"
# shellcheck source=/dev/null
source "$script"

dir="$tmp/build"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$dir/CMakeCache.txt"; }
# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/../support/expect.sh"

configure "$dir" -DKV5R_DSP_ONLY=ON -DKV5R_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS=-DFIRST
expect "the first flags" "$(cached CMAKE_CXX_FLAGS)" "-DFIRST"
expect "the benchmarks option" "$(cached KV5R_BUILD_BENCHMARKS)" "OFF"

before="$(stat -c %Y.%s "$dir/CMakeCache.txt")"
sleep 1
configure "$dir" -DKV5R_DSP_ONLY=ON -DKV5R_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS=-DFIRST
expect "the cache after the same arguments" "$(stat -c %Y.%s "$dir/CMakeCache.txt")" "$before"

configure "$dir" -DKV5R_DSP_ONLY=ON "-DCMAKE_CXX_FLAGS=-DSECOND -O1"
expect "the changed flags" "$(cached CMAKE_CXX_FLAGS)" "-DSECOND -O1"
expect "the benchmarks option left out" "$(cached KV5R_BUILD_BENCHMARKS)" "ON"
grep -F -- "-DSECOND -O1" "$dir/build.ninja" >/dev/null || expect "the build's flags" "missing" "-DSECOND -O1"

[ "$status" -ne 0 ] || echo "configure-args: the folder follows the arguments"
exit "$status"
