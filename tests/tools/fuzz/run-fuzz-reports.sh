#!/usr/bin/env bash
# The fuzz runner, on stand-in fuzzers: it runs no more targets at once than its jobs, reports
# each target's executions in the order asked, and fails when a target stopped on an input,
# whether in the seeds' first pass or in the timed run.
#   run-fuzz-reports.sh RUN_FUZZ_SCRIPT
set -euo pipefail
runner="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The runner builds its targets with cmake; here they are built already.
mkdir -p "$tmp/bin" "$tmp/build"
printf '#!/bin/sh\nexit 0\n' >"$tmp/bin/cmake"
chmod +x "$tmp/bin/cmake"
touch "$tmp/build/build.ninja"

# A stand-in fuzzer notes when it starts and ends its timed run and behaves as its name says:
# "clean" finds nothing, "timed" stops on an input of the timed run, "seeded" on a seed.
events="$tmp/events"
for target in state bridge-line update-state preset-file; do
    cat >"$tmp/build/kv5r_${target//-/_}_fuzzer" <<STANDIN
#!/bin/sh
behaviour="\$(cat "$tmp/behaviour-$target")"
case "\$*" in
    *-runs=0*) [ "\$behaviour" != seeded ]; exit \$? ;;
esac
echo + >>"$events"
sleep 1
echo - >>"$events"
echo "stat::number_of_executed_units: ${#target}"
[ "\$behaviour" != timed ]
STANDIN
    chmod +x "$tmp/build/kv5r_${target//-/_}_fuzzer"
done

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/../../support/expect.sh"
# run JOBS BEHAVIOUR... (one per target, in the targets' order): prints the runner's status.
run()
{
    local jobs="$1" s=0 targets=(state bridge-line update-state preset-file) i=0
    shift
    for b in "$@"; do
        echo "$b" >"$tmp/behaviour-${targets[$i]}"
        i=$((i + 1))
    done
    : >"$events"
    PATH="$tmp/bin:$PATH" KV5R_FUZZ_BUILD_DIR="$tmp/build" KV5R_JOBS="$jobs" \
        "$runner" 1 "${targets[@]:0:$#}" >"$tmp/out" 2>&1 || s=$?
    echo "$s"
}
# The most stand-ins that ran at once in the last run.
most_at_once()
{
    awk '/\+/ { n++; if (n > m) m = n } /-/ { n-- } END { print m + 0 }' "$events"
}

expect "the status when nothing is found" "$(run 2 clean clean clean)" 0
expect "the most targets at once with two jobs" "$(most_at_once)" 2
expect "the summary" "$(tail -3 "$tmp/out" | tr '\n' '|')" \
    "state: 5 executions in 1 s, nothing found|bridge-line: 11 executions in 1 s, nothing found|update-state: 12 executions in 1 s, nothing found|"

expect "the status when a timed run stops" "$(run 4 clean timed clean clean)" 1
expect "the most targets at once with four jobs" "$(most_at_once)" 4
expect "the timed run's fault" "$(grep -c '^bridge-line: FOUND A FAULT after 11 executions' "$tmp/out")" 1
expect "the clean targets beside it" "$(grep -c 'nothing found$' "$tmp/out")" 3

expect "the status when a seed stops the target" "$(run 1 seeded clean)" 1
expect "one target at a time with one job" "$(most_at_once)" 1
expect "the seed's fault" "$(grep -c '^state: FOUND A FAULT after 0 executions' "$tmp/out")" 1

[ "$status" -ne 0 ] || echo "run-fuzz-reports: jobs bound the targets at once, and faults fail the run"
exit "$status"
