#!/usr/bin/env bash
# Reports the C++ files of the tree that drift from .clang-format.
#   tools/format/check-format.sh          every tracked .cpp and .h; exits 1 on drift
#   tools/format/check-format.sh --fix    formats them in place
#   tools/format/check-format.sh FILE...  only the files named (with or without --fix first)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
format="$(command -v clang-format || command -v clang-format-14 || true)"
if [ -z "$format" ]; then
    echo "check-format: clang-format is not installed" >&2
    exit 2
fi

fix=0
if [ "${1:-}" = "--fix" ]; then
    fix=1
    shift
fi
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi

for f in "${files[@]}"; do
    if [ ! -f "$f" ]; then
        echo "check-format: no such file: $f" >&2
        exit 2
    fi
done

# One clang-format process for all the files (one per file spent most of its time starting up):
# its dry run names each drifting place as FILE:LINE:COL, and each file is reported once.
if [ "$fix" = 1 ]; then
    printf '%s\0' "${files[@]}" | xargs -0 "$format" --style=file -i
    exit 0
fi
# xargs ends with 123 when clang-format reported drift; any other failure means some files went
# unchecked.
status=0
report="$(printf '%s\0' "${files[@]}" | xargs -0 "$format" --style=file --dry-run -Werror 2>&1)" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 123 ]; then
    printf '%s\n' "$report" >&2
    echo "check-format: clang-format failed (status $status)" >&2
    exit 2
fi
mapfile -t drifting < <(printf '%s\n' "$report" \
                        | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*$/\1/p' | sort -u)
for f in "${drifting[@]}"; do
    echo "drifts from .clang-format: $f"
done
drift=${#drifting[@]}
echo "check-format: $drift of ${#files[@]} files drift"
[ "$drift" -eq 0 ]
