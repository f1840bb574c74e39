#!/usr/bin/env bash
# Builds the project's libFuzzer targets (clang, libFuzzer, AddressSanitizer) in their own build
# folder, seeds each with real inputs and with the inputs kept in seeds/<target>/ (among them
# every input that once found a fault), and runs each for a bounded time. Prints the executions
# each target ran; exits non-zero when any target found something.
#   tools/fuzz/run-fuzz.sh [seconds [target...]]     default 60 seconds each, every target
# Targets: state (host state blocks), bridge-line (controller lines), update-state ("update.json"),
# preset-file (user preset files and "favorites.json").
# KV5R_FUZZ_BUILD_DIR chooses the build folder (default: build-fuzz), KV5R_JOBS the build jobs,
# KV5R_FUZZ_SEED the mutation seed (default 1, so a run repeats).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${KV5R_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
jobs="${KV5R_JOBS:-3}"
shift $(( $# > 0 ? 1 : 0 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(state bridge-line update-state preset-file)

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

binaries=()
for target in "${targets[@]}"; do
    binaries+=("kv5r_${target//-/_}_fuzzer")
done

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target "${binaries[@]}" -j "$jobs"

# The fuzzers run with a HOME of their own, so nothing they or the code under test write can
# reach the real user's files; its bridge.json keeps every processor's bridge from dialling out.
# It lies in memory where it can: the file readers' targets write their input to a file for
# every run, and a disk's file system writes back on each rename (a fifth of their speed).
shm=()
[ -d /dev/shm ] && [ -w /dev/shm ] && shm=(-p /dev/shm)
fuzz_home="$(mktemp -d "${shm[@]}")"
trap 'rm -rf "$fuzz_home"' EXIT
mkdir -p "$fuzz_home/.config/Brovane"
printf '{"enabled": false}\n' >"$fuzz_home/.config/Brovane/bridge.json"

failed=()
summary=()
for target in "${targets[@]}"; do
    binary="$build/kv5r_${target//-/_}_fuzzer"
    corpus="$build/corpus/$target"
    seeds="$corpus/seeds"
    work="$corpus/work"
    artifacts="$build/artifacts/$target"
    mkdir -p "$seeds" "$work" "$artifacts"
    [ -d "$here/seeds/$target" ] && cp "$here/seeds/$target"/* "$seeds"/

    HOME="$fuzz_home" KV5R_FUZZ_WRITE_SEEDS="$seeds" "$binary" -runs=0 "$seeds" >/dev/null 2>&1

    dict=()
    [ -f "$here/$target.dict" ] && dict=(-dict="$here/$target.dict")
    log="$build/$target.log"
    echo "run-fuzz: $target for $seconds s (log: $log)"
    found=0
    HOME="$fuzz_home" "$binary" \
        -seed="${KV5R_FUZZ_SEED:-1}" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
        "${dict[@]}" -artifact_prefix="$artifacts/" -print_final_stats=1 \
        "$work" "$seeds" >"$log" 2>&1 || found=1
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    if [ "$found" -ne 0 ]; then
        tail -n 40 "$log"
        failed+=("$target")
        summary+=("$target: FOUND A FAULT after ${runs:-?} executions (input kept in $artifacts)")
    else
        summary+=("$target: ${runs:-?} executions in $seconds s, nothing found")
    fi
done

printf '%s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ]
