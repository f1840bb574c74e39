#!/usr/bin/env bash
# The dependency check against small projects of known shape: it fails on a folder cycle
# without a target cycle and on a target cycle, naming each, and passes a project that points
# one way.
#   check-finds-cycles.sh PYTHON CHECK_SCRIPT CASES_PROJECT
set -uo pipefail
python="$1" check="$2" cases="$3"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
status=0

# run CASE WANTED_EXIT PATTERN...: the check's exit code on the case and lines it must print.
run()
{
    local case="$1" wanted="$2"; shift 2
    cmake -S "$cases" -B "$tmp/$case" -DKV5R_CASE="$case" >/dev/null || { echo "cannot configure $case"; status=1; return; }
    local out code
    out="$("$python" "$check" "$tmp/$case")"
    code=$?
    if [ "$code" != "$wanted" ]; then
        echo "check-finds-cycles: case $case exits with $code, not $wanted:"; echo "$out"
        status=1
    fi
    for pattern in "$@"; do
        if ! grep -qx -- "$pattern" <<<"$out"; then
            echo "check-finds-cycles: case $case prints no line '$pattern':"; echo "$out"
            status=1
        fi
    done
}

run folders 1 "folder cycle: high <-> low" "  high -> low" "  low -> high"
run targets 1 "target cycle: highLib <-> lowCore" "folder cycle: high <-> low"
run clean 0 "  high -> low" "  low -> (none)" "No cycle among 2 targets and 2 folders."
if "$python" "$check" "$tmp/clean" --framework noSuchTarget >/dev/null 2>&1; then
    echo "check-finds-cycles: a --framework target that does not exist is not refused"
    status=1
fi
exit $status
