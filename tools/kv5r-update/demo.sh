#!/usr/bin/env bash
# The update checker end to end on this machine: a demo release, a stand-in release service
# on 127.0.0.1, and a checker that finds, downloads, verifies and starts the demo installer.
#   tools/kv5r-update/demo.sh BUILD_DIR
set -euo pipefail
tool="$1/tools/kv5r-update/kv5r-update"
work="$(mktemp -d)"
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

key="$("$tool" make-demo "$work/release")"
"$tool" serve "$work/release" --port 0 >"$work/serve.log" &
server=$!
for _ in $(seq 100); do grep -q "listening on" "$work/serve.log" 2>/dev/null && break; sleep 0.05; done
origin="$(sed -n 's/^listening on //p' "$work/serve.log")"
echo "release service stand-in at $origin"

"$tool" run --release-host "$origin" --trust-key "$key" --downloads "$work"
for _ in $(seq 100); do [ -f "$work/release/installer-started" ] && break; sleep 0.05; done
echo "the demo installer wrote: $(cat "$work/release/installer-started")"
