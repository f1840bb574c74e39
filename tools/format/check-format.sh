#!/usr/bin/env bash
# Reports files that drift from .clang-format.
#   tools/format/check-format.sh          the files listed in formatted-files.txt; exits 1 on drift
#   tools/format/check-format.sh --all    every C++ file of the tree (a report; always exits 0)
#   tools/format/check-format.sh --fix    formats the listed files in place
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
list="tools/format/formatted-files.txt"
format="$(command -v clang-format || command -v clang-format-14 || true)"
if [ -z "$format" ]; then
    echo "check-format: clang-format is not installed" >&2
    exit 2
fi

mode="${1:-}"
if [ "$mode" = "--all" ]; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(grep -v '^#' "$list" | grep -v '^$')
fi

drift=0
for f in "${files[@]}"; do
    if [ "$mode" = "--fix" ]; then
        "$format" --style=file -i "$f"
    elif ! "$format" --style=file "$f" | cmp -s - "$f"; then
        echo "drifts from .clang-format: $f"
        drift=$((drift + 1))
    fi
done

[ "$mode" = "--fix" ] && exit 0
echo "check-format: $drift of ${#files[@]} files drift"
if [ "$mode" = "--all" ] || [ "$drift" -eq 0 ]; then
    exit 0
fi
exit 1
