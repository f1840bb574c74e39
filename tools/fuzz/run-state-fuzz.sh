#!/usr/bin/env bash
# The state-block fuzzer alone (see run-fuzz.sh):
#   tools/fuzz/run-state-fuzz.sh [seconds]     default 60
exec "$(dirname "${BASH_SOURCE[0]}")/run-fuzz.sh" "${1:-60}" state
