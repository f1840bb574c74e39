#!/usr/bin/env bash
# Builds the project's libFuzzer targets (clang, libFuzzer, AddressSanitizer) in their own build
# folder, seeds each with real inputs and with the inputs kept in seeds/<target>/ (among them
# every input that once found a fault), and runs each for a bounded time, as many at once as
# there are jobs (each fuzzer is one process, so each keeps a core to itself). Prints the
# executions each target ran; exits non-zero when any target found something.
#   tools/fuzz/run-fuzz.sh [seconds [target...]]     default 60 seconds each, every target
# Targets: state (host state blocks), bridge-line (controller lines), update-state ("update.json"),
# preset-file (user preset files and "favorites.json").
# KV5R_FUZZ_BUILD_DIR chooses the build folder (default: build-fuzz), KV5R_JOBS the build jobs
# and how many targets run at once, KV5R_FUZZ_SEED the mutation seed (default 1, so a run repeats).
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
# As ./kv5r does: a compile the cache lacks runs the compiler alone, no preprocessor before it.
export CCACHE_DEPEND=1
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

# Each fuzzer runs with a HOME of its own, so nothing it or the code under test writes can reach
# the real user's files or another target's; its bridge.json keeps every processor's bridge from
# dialling out. It lies in memory where it can: the file readers' targets write their input to a
# file for every run, and a disk's file system writes back on each rename (a fifth of their speed).
shm=()
[ -d /dev/shm ] && [ -w /dev/shm ] && shm=(-p /dev/shm)
fuzz_homes="$(mktemp -d "${shm[@]}")"
trap 'rm -rf "$fuzz_homes"' EXIT

# Runs one target; its outcome goes to $fuzz_homes/<target>.result ("ok RUNS" or "found RUNS").
run_target()
{
    local target="$1"
    local binary="$build/kv5r_${target//-/_}_fuzzer"
    local corpus="$build/corpus/$target"
    local seeds="$corpus/seeds" work="$corpus/work" artifacts="$build/artifacts/$target"
    local home="$fuzz_homes/$target"
    mkdir -p "$seeds" "$work" "$artifacts" "$home/.config/Brovane"
    printf '{"enabled": false}\n' >"$home/.config/Brovane/bridge.json"
    [ -d "$here/seeds/$target" ] && cp "$here/seeds/$target"/* "$seeds"/

    # The seeds once through, each written by the target's own generator first: a seed that
    # stops the target is a fault found.
    local log="$build/$target.log"
    if ! HOME="$home" KV5R_FUZZ_WRITE_SEEDS="$seeds" "$binary" -runs=0 "$seeds" >"$log" 2>&1; then
        echo "found 0" >"$fuzz_homes/$target.result"
        return
    fi

    local dict=()
    [ -f "$here/$target.dict" ] && dict=(-dict="$here/$target.dict")
    local outcome=ok
    HOME="$home" "$binary" \
        -seed="${KV5R_FUZZ_SEED:-1}" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
        "${dict[@]}" -artifact_prefix="$artifacts/" -print_final_stats=1 \
        "$work" "$seeds" >"$log" 2>&1 || outcome=found
    local runs
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    echo "$outcome ${runs:-?}" >"$fuzz_homes/$target.result"
}

running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    echo "run-fuzz: $target for $seconds s (log: $build/$target.log)"
    run_target "$target" &
    running=$((running + 1))
done
wait

failed=()
summary=()
for target in "${targets[@]}"; do
    read -r outcome runs <"$fuzz_homes/$target.result" 2>/dev/null || { outcome=found; runs="?"; }
    if [ "$outcome" != ok ]; then
        tail -n 40 "$build/$target.log"
        failed+=("$target")
        summary+=("$target: FOUND A FAULT after $runs executions (input kept in $build/artifacts/$target)")
    else
        summary+=("$target: $runs executions in $seconds s, nothing found")
    fi
done

printf '%s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ]
