#!/usr/bin/env bash
# Writes the host state of one factory preset with kv5r-presets and renders noise through the
# built module with that state; the output levels must be finite numbers.
#   state-render.sh KV5R_PRESETS KV5R_HOST BUNDLE
set -euo pipefail
tool="$1"; host="$2"; bundle="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$tool" state "$(printf 'Bass \xe2\x80\x94 Grunge')" "$work/s.bin"
"$host" render "$bundle" --in noise:-12:3 --state-in "$work/s.bin" --out "$work/o.wav" > "$work/report.json"
cat "$work/report.json"

# The output block's peak and RMS: plain numbers (no nan, inf or null) above -200 dBFS.
levels="$(sed -n '/"output"/,/}/p' "$work/report.json" | grep -E '"(peak|rms)Dbfs"' | tr -d '\r' | sed -E 's/.*: *([^,]*),?/\1/')"
[ "$(echo "$levels" | wc -l)" -eq 2 ] || { echo "no output levels"; exit 1; }
for v in $levels; do
    echo "$v" | grep -Eq '^-?[0-9]+(\.[0-9]+)?$' || { echo "not a finite level: $v"; exit 1; }
    awk -v x="$v" 'BEGIN { exit !(x > -200) }' || { echo "silent output: $v"; exit 1; }
done
[ -s "$work/o.wav" ]
