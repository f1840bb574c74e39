#!/usr/bin/env bash
# The format check names each drifting file once, passes a tree without drift, fixes in place,
# and fails apart from drift when a file is missing.
#   check-format-reports.sh CHECK_FORMAT_SCRIPT CLANG_FORMAT_STYLE_FILE
set -euo pipefail
check="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cp "$2" "$tmp/.clang-format"
printf 'int a;\n' >"$tmp/good.cpp"
printf 'int  a;\nint   b;\n' >"$tmp/bad.cpp"
printf 'struct  S;\n' >"$tmp/bad.h"

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/../../support/expect.sh"
run()
{
    local s=0
    "$check" "$@" >"$tmp/out" 2>&1 || s=$?
    echo "$s"
}

expect "the status on a formatted file" "$(run "$tmp/good.cpp")" 0
expect "the status with drift" "$(run "$tmp/good.cpp" "$tmp/bad.cpp" "$tmp/bad.h")" 1
expect "the files named" "$(grep -c '^drifts from .clang-format: ' "$tmp/out")" 2
expect "the summary" "$(tail -1 "$tmp/out")" "check-format: 2 of 3 files drift"
expect "the status with a missing file" "$(run "$tmp/good.cpp" "$tmp/none.cpp")" 2
expect "the status of a fix" "$(run --fix "$tmp/bad.cpp" "$tmp/bad.h")" 0
expect "the status after the fix" "$(run "$tmp/bad.cpp" "$tmp/bad.h")" 0

[ "$status" -ne 0 ] || echo "check-format-reports: drift, its files and a missing file are told apart"
exit "$status"
