#!/usr/bin/env bash
# Builds the state-block fuzzer (clang, libFuzzer, AddressSanitizer) in its own build folder,
# seeds it with real saved states and runs it for a bounded time. Exits non-zero on a finding.
#   tools/fuzz/run-state-fuzz.sh [seconds]     default 60
# KV5R_FUZZ_BUILD_DIR chooses the build folder (default: build-fuzz), KV5R_JOBS the build jobs,
# KV5R_FUZZ_SEED the mutation seed (default 1, so a run repeats).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${KV5R_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
jobs="${KV5R_JOBS:-3}"

# clang and its sanitizer and libFuzzer runtimes (only a recommendation of clang's package).
missing=()
for p in clang libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kv5r-ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS=time_macros
export CCACHE_NOHASHDIR=1
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target kv5r_state_fuzzer -j "$jobs"

# The fuzzer runs with a HOME of its own, so nothing it or the code under test might write
# there can reach the real user's files.
fuzz_home="$(mktemp -d)"
trap 'rm -rf "$fuzz_home"' EXIT

seeds="$build/corpus/seeds"
work="$build/corpus/work"
artifacts="$build/artifacts"
mkdir -p "$seeds" "$work" "$artifacts"

HOME="$fuzz_home" KV5R_FUZZ_WRITE_SEEDS="$seeds" "$build/kv5r_state_fuzzer" -runs=0 "$seeds" >/dev/null 2>&1

HOME="$fuzz_home" "$build/kv5r_state_fuzzer" \
    -seed="${KV5R_FUZZ_SEED:-1}" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
    -dict="$here/state.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$work" "$seeds"
