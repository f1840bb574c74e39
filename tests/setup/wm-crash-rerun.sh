#!/usr/bin/env bash
# The entry script's display and suite steps around a window manager that crashes: the display's
# watcher starts twm again and counts the crash, and a failed run is run once more only when the
# window manager crashed during it, again while each rerun saw a crash, at most three times.
#   wm-crash-rerun.sh KV5R_SCRIPT
set -euo pipefail
script="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home"
mkdir -p "$HOME"
# shellcheck source=/dev/null
source "$script"

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/../support/expect.sh"

# A stand-in for ctest: each call is noted, and it ends with the next status of $results (one
# per call); call n makes the window manager "crash" (notes a crash) when letter n of $crashing
# is y.
calls="$tmp/calls"
ctest()
{
    echo "$*" >>"$calls"
    local n
    n="$(wc -l <"$calls")"
    [ "${crashing:$((n - 1)):1}" != y ] || echo "twm ended with status 139" >>"$twm_crashes"
    return "${results[$((n - 1))]}"
}
suite()
{
    crashing="$1"; shift
    results=("$@")
    : >"$calls"
    twm_crashes="$tmp/crashes"
    : >"$twm_crashes"
    local s=0
    run_suite "$tmp/build" >/dev/null || s=$?
    echo "$s $(wc -l <"$calls") $(grep -c -- --rerun-failed "$calls" || true)"
}
# Each case: status of run_suite, ctest calls, of which re-runs of the failed tests.
expect "a passing run" "$(suite "" 0)" "0 1 0"
expect "a failing run without a crash" "$(suite "" 8)" "8 1 0"
expect "a passing run with a crash" "$(suite y 0)" "0 1 0"
expect "a failing run with a crash whose failures pass again" "$(suite y 8 0)" "0 2 1"
expect "a failing run with a crash whose failures fail again" "$(suite y 8 8)" "8 2 1"
expect "a rerun that fails with a crash of its own" "$(suite yy 8 8 0)" "0 3 2"
expect "a crash in every run" "$(suite yyyy 8 8 8 8)" "8 4 3"
unset -f ctest

# The watcher, on a display of its own: a twm killed by a signal is counted and started again.
start_display 320x240
trap 'stop_display; rm -rf "$tmp"' EXIT
wm_of_watcher() { pgrep -P "$twm_pid" -x twm || true; }
for _ in $(seq 50); do [ -z "$(wm_of_watcher)" ] || break; sleep 0.1; done
first="$(wm_of_watcher)"
expect "the crashes of a fresh display" "$(wm_crash_count)" "0"
if [ -z "$first" ]; then
    expect "the window manager" "not running" "running"
else
    kill -SEGV "$first"
    for _ in $(seq 50); do
        again="$(wm_of_watcher)"
        [ -z "$again" ] || [ "$again" = "$first" ] || break
        sleep 0.1
    done
    expect "the crashes after one" "$(wm_crash_count)" "1"
    [ -n "$again" ] && [ "$again" != "$first" ] || expect "the window manager after a crash" "gone" "started again"
fi

[ "$status" -ne 0 ] || echo "wm-crash-rerun: a crash is counted, and only then are failures run again"
exit "$status"
