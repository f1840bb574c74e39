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

drift=0
for f in "${files[@]}"; do
    if [ "$fix" = 1 ]; then
        "$format" --style=file -i "$f"
    elif ! "$format" --style=file "$f" | cmp -s - "$f"; then
        echo "drifts from .clang-format: $f"
        drift=$((drift + 1))
    fi
done

[ "$fix" = 1 ] && exit 0
echo "check-format: $drift of ${#files[@]} files drift"
[ "$drift" -eq 0 ]
