#!/usr/bin/env bash
# Writes the state of factory presets with kv5r-presets and renders noise through the built
# module with each state: the output levels must be finite numbers, and each render must differ
# from the render without a state (a state the module did not take renders the defaults).
# One preset on KV-DST, one on KV-D1 (the default circuit, so only its settings differ) and a
# chain preset with a parallel section.
#   state-render.sh KV5R_PRESETS KV5R_HOST BUNDLE
set -euo pipefail
tool="$1"; host="$2"; bundle="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

dash="$(printf '\xe2\x80\x94')"
presets=("Bass $dash Grunge" "Mix Bus $dash Invisible Glue" "Chain: NY Drum Crush (76 ALL || dry)")

"$host" render "$bundle" --in noise:-12:1 --out "$work/default.wav" > /dev/null

for name in "${presets[@]}"; do
    echo "$name:"
    "$tool" state "$name" "$work/s.bin"
    "$host" render "$bundle" --in noise:-12:1 --state-in "$work/s.bin" --out "$work/o.wav" > "$work/report.json"
    cat "$work/report.json"

    # The output block's peak and RMS: plain numbers (no nan, inf or null) above -200 dBFS.
    levels="$(sed -n '/"output"/,/}/p' "$work/report.json" | grep -E '"(peak|rms)Dbfs"' | tr -d '\r' | sed -E 's/.*: *([^,]*),?/\1/')"
    [ "$(echo "$levels" | wc -l)" -eq 2 ] || { echo "no output levels"; exit 1; }
    for v in $levels; do
        echo "$v" | grep -Eq '^-?[0-9]+(\.[0-9]+)?$' || { echo "not a finite level: $v"; exit 1; }
        awk -v x="$v" 'BEGIN { exit !(x > -200) }' || { echo "silent output: $v"; exit 1; }
    done
    [ -s "$work/o.wav" ]
    if cmp -s "$work/default.wav" "$work/o.wav"; then
        echo "the render with the state of \"$name\" is the default render"
        exit 1
    fi
done
